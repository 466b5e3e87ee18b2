#pragma once
// Page "その他": interpolation while scaling and sharpening with its strength, with notes.
// Edits Settings::other.
#include <QWidget>

struct Settings;
struct SettingsField;
class QCheckBox;
class SpinField;

class OtherPage : public QWidget
{
    Q_OBJECT
public:
    OtherPage(Settings& settings, QWidget* parent = nullptr);

    bool applyField(const SettingsField& f);
    // The strength field is offered only while sharpening is on.
    void updateSharpAvailability();

private:
    Settings& m_s;
    QCheckBox* m_chkZoomMode;
    QCheckBox* m_chkSharp;
    SpinField* m_numSharp;
};
