/*
 * Lists "/" and then each valid, ready, non-pseudo mounted volume sorted by root path. Combo item
 * i always stands for m_roots[i], so index and root convert directly.
 */
#include "ui/dialogs/DriveListBox.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

namespace
{
// Kernel and memory file systems are not places where a user keeps photos.
bool isPseudo(const QByteArray& type)
{
    static const QSet<QByteArray> pseudo = { "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup",
        "cgroup2", "mqueue", "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl",
        "hugetlbfs", "autofs", "binfmt_misc", "squashfs", "efivarfs", "nsfs" };
    return pseudo.contains(type);
}
} // namespace

DriveListBox::DriveListBox(QWidget* parent)
    : QComboBox(parent)
{
    QStringList roots { QStringLiteral("/") };
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString root = QDir::cleanPath(v.rootPath());
        // Roots are compared after cleanPath, so a volume mounted twice or at "/" is listed once.
        if (!v.isValid() || !v.isReady() || isPseudo(v.fileSystemType()) || roots.contains(root))
            continue;
        roots << root;
    }
    // The sort skips the first entry so "/" stays at index 0.
    std::sort(roots.begin() + 1, roots.end());
    m_roots = roots;
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const QString& r : roots) {
        const QString name = r == QLatin1String("/") ? QString() : QStorageInfo(r).name();
        addItem(icon, name.isEmpty() ? r : QStringLiteral("%1 [%2]").arg(r, name));
    }
    // Index -1, as when the list is cleared, emits nothing.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (i >= 0)
            emit driveChanged(m_roots.at(i));
    });
}

QString DriveListBox::drive() const
{
    const int i = currentIndex();
    return i >= 0 ? m_roots.at(i) : QString();
}

QString DriveListBox::driveOf(const QString& path) const
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QString best = QStringLiteral("/");
    for (const QString& r : m_roots) {
        // The added slash keeps "/media/ab" from matching root "/media/a"; for /media/usb/photos
        // with roots "/" and "/media/usb", the longer "/media/usb" wins.
        const bool holds
            = clean == r || clean.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
        if (holds && r.size() > best.size())
            best = r;
    }
    return best;
}

void DriveListBox::setDriveFromPath(const QString& path)
{
    // driveOf answers "/" at worst, which is always at index 0.
    const int i = m_roots.indexOf(driveOf(path));
    if (i >= 0)
        setCurrentIndex(i);
}
