/*
 * Builds the about box in the constructor as labels and two buttons in nested layouts. Appending
 * the caption, filling the system line and centring wait for the first showEvent, guarded by
 * m_loaded. systemLine and StartSysInfo both read the registry through GetKeyValue, which turns
 * raw value data into text. StartSysInfo hands the tool's path to the platform shell through
 * startProgram. Each of the registry, shell and ui services in the context may be null, and then
 * the part that needs it is skipped.
 */
#include "ui/dialogs/frmAbout.h"

#include "Version.h"
#include "common/FileExists.h"
#include "common/Rounding.h"
#include "platform/PlatformRegistry.h"
#include "platform/PlatformShell.h"
#include "ui/UiLog.h"
#include "ui/UiServices.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QtEndian>

// Marked only for collection by the translation tool; StartSysInfo translates it at the point of
// use through tr().
const QString frmAbout::kNotAvailable
    = QStringLiteral(QT_TRANSLATE_NOOP("frmAbout", "現時点ではｼｽﾃﾑ情報を使用できません"));

namespace
{
// Value data longer than this many bytes is treated as if the value were missing.
constexpr int kValueBuffer = 1024;
constexpr int kShowNormal = 1;

// The program's icon; a drawn picture frame when the application has none set.
QPixmap programIcon()
{
    const QIcon app = QApplication::windowIcon();
    // An icon that lists no available sizes counts as no icon.
    if (!app.isNull() && !app.availableSizes().isEmpty())
        return app.pixmap(48, 48);
    // Fallback drawn back to front: the rounded frame, the mat, the picture area, then a polygon
    // landscape over its lower part.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(204, 102, 51));
    p.drawRoundedRect(QRectF(2, 6, 44, 36), 4, 4);
    p.setBrush(QColor(255, 238, 204));
    p.drawRect(QRectF(8, 12, 32, 24));
    p.setBrush(QColor(102, 170, 221));
    p.drawRect(QRectF(10, 14, 28, 20));
    p.setBrush(QColor(85, 153, 68));
    p.drawPolygon(
        QPolygonF({ QPointF(10, 34), QPointF(20, 22), QPointF(28, 30), QPointF(32, 26), QPointF(38, 34) }));
    return pm;
}

// A one-pixel line filled with c through the palette's Window role; a grey rule over a white one,
// with zero spacing, reads as an etched separator.
QFrame* rule(QWidget* parent, const QColor& c)
{
    auto* f = new QFrame(parent);
    f->setFixedHeight(1);
    f->setAutoFillBackground(true);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, c);
    f->setPalette(pal);
    return f;
}

// The object name lets the box find its labels again later; showEvent looks up lblSystem this way.
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}
} // namespace

frmAbout::frmAbout(const AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("ﾊﾞｰｼﾞｮﾝ情報"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* picIcon = label(this, "picIcon", QString());
    picIcon->setPixmap(programIcon());
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    auto* lblTitle = label(this, "lblTitle", QStringLiteral(MIVORA_PRODUCT_NAME));
    QFont big = lblTitle->font();
    // 1.6 times the default size, bold: a 9-point font becomes 14.4 points.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    auto* lblVersion = label(
        this, "lblVersion", versionLine(MIVORA_VERSION_MAJOR, MIVORA_VERSION_MINOR, MIVORA_VERSION_PATCH));
    auto* lblCopyright = label(this, "lblCopyright", QStringLiteral(MIVORA_COPYRIGHT));
    auto* lblDisclaimer = label(this, "lblDisclaimer", QString());
    lblDisclaimer->setWordWrap(true);

    auto* cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // OK takes Enter; the system-information button never becomes the default, even when it has
    // focus.
    cmdOK->setDefault(true);
    auto* cmdSysInfo = new QPushButton(tr("ｼｽﾃﾑ情報(&S)..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addWidget(lblCopyright);
    // Filled when the box loads; hidden where the registry has nothing to say.
    auto* lblSystem = label(this, "lblSystem", QString());
    lblSystem->hide();
    text->addWidget(lblSystem);
    // The stretch keeps the text lines at the top, beside the icon.
    text->addStretch(1);
    auto* head = new QHBoxLayout;
    head->addWidget(picIcon);
    head->addSpacing(12);
    head->addLayout(text, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    auto* foot = new QHBoxLayout;
    foot->addWidget(lblDisclaimer, 1);
    foot->addLayout(buttons);

    auto* top = new QVBoxLayout(this);
    top->addLayout(head);
    top->addSpacing(8);
    top->setSpacing(6);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addWidget(rule(this, QColor(128, 128, 128)));
    lines->addWidget(rule(this, QColor(255, 255, 255)));
    top->addLayout(lines);
    top->addLayout(foot);
    setMinimumWidth(420);
}

// Needs ProductName; the release is taken from the first non-empty one of three values, and the
// build is followed by UBR after a dot. With no DisplayVersion or ReleaseId, CSDVersion "Service
// Pack 1", build "7601" and no UBR, the result is "Windows 7 Professional Service Pack 1 (7601)".
QString frmAbout::systemLine(PlatformRegistry& registry)
{
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    // The result of GetKeyValue is ignored: v starts empty and stays empty on any failure or
    // unknown type. trimmed() drops padding around stored values.
    const auto read = [&](const char* name) {
        QString v;
        GetKeyValue(registry, RegistryRoot::LocalMachine, key, QLatin1String(name), v);
        return v.trimmed();
    };
    QString line = read("ProductName");
    if (line.isEmpty())
        return QString();
    // Releases name themselves by DisplayVersion since 20H2, by ReleaseId before, by service pack
    // before Windows 10.
    QString release = read("DisplayVersion");
    if (release.isEmpty())
        release = read("ReleaseId");
    if (release.isEmpty())
        release = read("CSDVersion");
    if (!release.isEmpty())
        line += QLatin1Char(' ') + release;
    QString build = read("CurrentBuild");
    if (build.isEmpty())
        build = read("CurrentBuildNumber");
    if (!build.isEmpty()) {
        // UBR is a 32-bit number, so GetKeyValue hands it back as decimal text.
        const QString revision = read("UBR");
        line += QStringLiteral(" (%1)").arg(revision.isEmpty() ? build : build + QLatin1Char('.') + revision);
    }
    return line;
}

// Only the revision is padded with zeros: 5 becomes "005", 42 becomes "042", 1234 stays as it is;
// major and minor are not padded.
QString frmAbout::versionLine(int major, int minor, int revision)
{
    return QStringLiteral("Version %1.%2.%3(2012/06/16)")
        .arg(major)
        .arg(minor)
        .arg(revision, 3, 10, QLatin1Char('0'));
}

void frmAbout::showEvent(QShowEvent* e)
{
    // Only the first showing appends the caption, fills the system line and centres the box, so
    // the caption is never appended twice.
    if (!m_loaded) {
        m_loaded = true;
        if (!m_caption.isEmpty())
            setWindowTitle(windowTitle() + QLatin1Char(' ') + m_caption);
        if (m_ctx.registry) {
            const QString system = systemLine(*m_ctx.registry);
            qCDebug(lcUi) << "about box system line:" << system;
            auto* lblSystem = findChild<QLabel*>(QStringLiteral("lblSystem"));
            lblSystem->setText(system);
            lblSystem->setVisible(!system.isEmpty());
        }
        // Resized first, so the frame size used for centring includes the system line just filled
        // in.
        adjustSize();
        if (const QScreen* s = screen()) {
            const QRect g = s->geometry();
            const QSize box = frameGeometry().size();
            // Centred on the full screen geometry; integer division truncates, so a screen 1080
            // high and a box 301 high give (779) / 2 = 389. std::max keeps the top-left corner on
            // the screen when the box is larger.
            const int top = std::max(0, roundHalfEven(g.height() - box.height()) / 2);
            const int left = std::max(0, roundHalfEven(g.width() - box.width()) / 2);
            move(g.left() + left, g.top() + top);
        }
    }
    QDialog::showEvent(e);
}

bool frmAbout::GetKeyValue(PlatformRegistry& registry, quint32 root, const QString& keyName,
    const QString& subKeyRef, QString& keyVal)
{
    const std::optional<RegistryValue> v = registry.readValue(root, keyName, subKeyRef);
    // Missing values and oversized data both clear keyVal, so a caller can rely on it being empty
    // after false.
    if (!v || v->data.size() > kValueBuffer) {
        keyVal.clear();
        return false;
    }
    QByteArray data = v->data;
    // One trailing NUL terminator is dropped; any earlier NUL stays in the data.
    if (!data.isEmpty() && data.back() == '\0')
        data.chop(1);
    if (v->type == RegistryType::String) {
        keyVal = QString::fromUtf8(data);
    } else if (v->type == RegistryType::Dword) {
        // Padding with four zero bytes keeps the 4-byte read in bounds even for short data, and it
        // undoes the NUL chop as well. The bytes 05 00 00 00 lose their last byte above, become 05
        // 00 00 00 00 00 00 here, and still read as 5.
        data.append(QByteArray(4, '\0'));
        keyVal = QString::number(qFromLittleEndian<quint32>(data.constData()));
    }
    // Types other than string and 32-bit number still count as success, with keyVal left as
    // passed.
    return true;
}

bool frmAbout::startProgram(const QString& path)
{
    if (!m_ctx.shell || path.isEmpty())
        return false;
    ShellRequest r;
    r.verb = ShellVerb::Open;
    r.file = path;
    r.showStyle = kShowNormal;
    r.extended = true;
    const ShellResult res = m_ctx.shell->execute(r);
    // Success needs both no error number and a result code above 32; a code of 32 or less counts
    // as failure.
    return res.errorNumber == 0 && res.code > 32;
}

void frmAbout::StartSysInfo()
{
    bool started = false;
    if (m_ctx.registry) {
        QString path;
        // The second key is tried only when the first value cannot be read. A readable but empty
        // or unstartable path ends in the message without trying the second key.
        if (GetKeyValue(*m_ctx.registry, RegistryRoot::LocalMachine,
                QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"), path)) {
            started = startProgram(path);
        } else if (GetKeyValue(*m_ctx.registry, RegistryRoot::LocalMachine,
                       QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"),
                       path)) {
            // The second key holds a folder: the file name is appended, and the file must exist
            // before the shell is asked.
            const QString exe = path + QStringLiteral("/MSINFO32.EXE");
            started = FileExists(exe) && startProgram(exe);
        }
    }
    // Without the ui service, a failure passes silently.
    if (!started && m_ctx.ui)
        m_ctx.ui->messageBox(this, tr(kNotAvailable.toUtf8().constData()),
            QStringLiteral(MIVORA_PRODUCT_NAME), MsgIcon::None, MsgButtons::Ok);
}
