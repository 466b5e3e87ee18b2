#pragma once
// A program folder in a temporary directory with the shipped default preset, the fake desktop
// services, and look-ups of the main window's controls by name.
#include "ProgramSandbox.h"
#include "testutil/FileBytes.h"
#include "ui/main/frmMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>
#include <memory>

struct MainWindowSandbox : ProgramSandbox {
    MainWindowSandbox()
    {
        QFile::copy(QStringLiteral(MIVORA_SOURCE_DIR "/resources/program/標準設定.pro"), defaultPreset());
        QFile(defaultPreset()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QString defaultPreset() const { return path(QStringLiteral("標準設定.pro")); }
    QString positionFile() const { return path(QStringLiteral("mivora.ini")); }

    // Writes an ASCII preset (keys not given are missing).
    void writeText(const QString& name, const QByteArray& text) const
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray read(const QString& file) const { return testutil::readBytes(file); }
    // A frame bitmap of the given size in the Frame folder.
    void addFrame(const QString& name, QSize size) const
    {
        QDir().mkpath(path(QStringLiteral("Frame")));
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(path(QStringLiteral("Frame/") + name), "BMP"));
    }

    std::unique_ptr<frmMain> start() { return std::make_unique<frmMain>(ctx); }
};

template <typename T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}
