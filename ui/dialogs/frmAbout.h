#pragma once
// The modal about box: product name, version line, copyright line, and a button that starts
// the system-information tool (found through two registry values; where there is no registry
// it reports that the tool is not available). Centred on its screen at every showing.
#include "ui/AppContext.h"

#include <QDialog>

class QLabel;
class PlatformRegistry;

class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(const AppContext& ctx, QWidget* parent = nullptr);

    // Appended to the window title (after one space) when the box loads; empty adds nothing.
    void setUsrCaption(const QString& v) { m_caption = v; }

    // Starts the system-information tool or shows "現時点ではｼｽﾃﾑ情報を使用できません".
    void StartSysInfo();

    // Reads value subKeyRef of key keyName below root. Strings give their text, 32-bit numbers
    // their decimal text; any other type leaves keyVal as passed. False (keyVal emptied) when
    // the key or value is missing or its data is longer than 1024 bytes.
    static bool GetKeyValue(PlatformRegistry& registry, quint32 root, const QString& keyName,
        const QString& subKeyRef, QString& keyVal);

    // The system's name, release and build from the registry ("Windows 10 Pro 22H2 (19045.3803)"),
    // parts that are missing left out; empty where the registry has no product name.
    static QString systemLine(PlatformRegistry& registry);

    // "Version 1.2.000(2012/06/16)": the revision with at least three digits.
    static QString versionLine(int major, int minor, int revision);

    static const QString kNotAvailable;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool startProgram(const QString& path);

    AppContext m_ctx;
    QString m_caption;
    bool m_loaded = false;
};
