#pragma once
// Page "拡張": options of our own, beyond the original five pages. Edits Settings::mivora.
#include <QWidget>

struct Settings;
struct SettingsField;
class QCheckBox;

class ExtensionsPage : public QWidget
{
    Q_OBJECT
public:
    ExtensionsPage(Settings& settings, QWidget* parent = nullptr);

    bool applyField(const SettingsField& f);

    // The "［入力］" memo texts after the first: what a run reads with these settings.
    static QStringList inputMemo(bool modernSources);

signals:
    // The kinds of source read changed (the window updates its input memo).
    void sourcesChanged();

private:
    Settings& m_s;
    QCheckBox* m_chkModernSources;
};
