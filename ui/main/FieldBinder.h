#pragma once
// Binds each control of the main window to its row of the settings table, once: the binding
// takes the row's range, fills the control from the record, writes the record when the user
// changes the control, and shows the record again when a preset applies that key. Pages keep
// only their own reactions (what is enabled, what a preview shows).
#include "settings/SettingsFields.h"

#include <QList>
#include <QObject>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class SpinField;

class FieldBinder : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinder(Settings& settings, QObject* parent = nullptr);

    // A check box to a flag.
    QCheckBox* flag(QCheckBox* box, SettingKey key);
    // A spin field to an integer; the field takes the row's range.
    SpinField* integer(SpinField* field, SettingKey key);
    // An option group to a choice: button i stands for value first + i (first: the row's min
    // when lower). A group that covers only part of the range shows no button for the other
    // values, which other groups bound to the same key show.
    void choice(const QList<QRadioButton*>& group, SettingKey key, int first = 0);
    // A line edit to a text.
    QLineEdit* text(QLineEdit* edit, SettingKey key);
    // A combo box to a text: an entry equal to the text is selected; an editable box shows any
    // other text as typed, a fixed one keeps its selection.
    QComboBox* listText(QComboBox* combo, SettingKey key);

    // Shows the record's value of this key in its control (firing the control's reactions);
    // false when no control shows the key.
    bool show(SettingKey key);
    // The record the controls write, for a page that reacts to a key shown on another page.
    const Settings& record() const { return m_s; }

signals:
    // A control wrote its value into the record.
    void changed();

private:
    void add(SettingKey key, std::function<void()> show);

    Settings& m_s;
    std::vector<std::function<void()>> m_show; // by key
};
