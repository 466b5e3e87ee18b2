#include "ui/main/FieldBinder.h"

#include "ui/main/ControlHelpers.h"
#include "ui/main/SpinField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

FieldBinder::FieldBinder(Settings& settings, QObject* parent)
    : QObject(parent)
    , m_s(settings)
{
}

void FieldBinder::add(SettingKey key, std::function<void()> show)
{
    const size_t i = static_cast<size_t>(key);
    if (m_show.size() <= i)
        m_show.resize(i + 1);
    if (m_show[i]) {
        // A choice shown by several groups (the output format): each shows its part.
        m_show[i] = [before = std::move(m_show[i]), show] {
            before();
            show();
        };
        show();
        return;
    }
    m_show[i] = std::move(show);
    m_show[i]();
}

bool FieldBinder::show(SettingKey key)
{
    const size_t i = static_cast<size_t>(key);
    if (i >= m_show.size() || !m_show[i])
        return false;
    m_show[i]();
    return true;
}

QCheckBox* FieldBinder::flag(QCheckBox* box, SettingKey key)
{
    int* value = settingsField(key).intIn(m_s);
    Q_ASSERT(value); // a control bound to a key of another kind
    connect(box, &QCheckBox::stateChanged, this, [this, box, value] {
        *value = box->isChecked() ? 1 : 0;
        emit changed();
    });
    add(key, [box, value] { box->setChecked(*value != 0); });
    return box;
}

SpinField* FieldBinder::integer(SpinField* field, SettingKey key)
{
    const SettingsField& row = settingsField(key);
    int* value = row.intIn(m_s);
    Q_ASSERT(value); // a control bound to a key of another kind
    field->setRange(row.min, row.max);
    connect(field, &QSpinBox::valueChanged, this, [this, value](int v) {
        *value = v;
        emit changed();
    });
    add(key, [field, value] { field->setValue(*value); });
    return field;
}

void FieldBinder::choice(const QList<QRadioButton*>& group, SettingKey key, int first)
{
    const SettingsField& row = settingsField(key);
    const int min = std::max(first, row.min);
    Q_ASSERT(min + group.size() - 1 <= row.max);
    const bool whole = min == row.min && group.size() == row.max - row.min + 1;
    int* value = row.intIn(m_s);
    Q_ASSERT(value); // a control bound to a key of another kind
    for (QRadioButton* opt : group) {
        connect(opt, &QRadioButton::toggled, this, [this, group, value, min, key, whole](bool on) {
            if (!on)
                return;
            *value = min + GetOptionIndex(group);
            if (!whole)
                show(key); // the other groups of the key let go of their button
            emit changed();
        });
    }
    add(key, [group, value, min, whole] {
        const int i = *value - min;
        if (i >= 0 && i < group.size()) {
            group[i]->setChecked(true);
        } else if (whole) {
            group.first()->setChecked(true); // a value the group cannot show selects the first button
        } else {
            // Another group shows this value: none of these buttons is on.
            for (QRadioButton* opt : group) {
                const bool exclusive = opt->autoExclusive();
                opt->setAutoExclusive(false);
                opt->setChecked(false);
                opt->setAutoExclusive(exclusive);
            }
        }
    });
}

QLineEdit* FieldBinder::text(QLineEdit* edit, SettingKey key)
{
    QString* value = settingsField(key).textIn(m_s);
    Q_ASSERT(value); // a control bound to a key of another kind
    connect(edit, &QLineEdit::textChanged, this, [this, value](const QString& t) {
        *value = t;
        emit changed();
    });
    add(key, [edit, value] { edit->setText(*value); });
    return edit;
}

QComboBox* FieldBinder::listText(QComboBox* combo, SettingKey key)
{
    QString* value = settingsField(key).textIn(m_s);
    Q_ASSERT(value); // a control bound to a key of another kind
    if (combo->isEditable()) {
        connect(combo, &QComboBox::editTextChanged, this, [this, value](const QString& t) {
            *value = t;
            emit changed();
        });
    } else {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, value](int i) {
            if (i >= 0) {
                *value = combo->itemText(i);
                emit changed();
            }
        });
    }
    // Before the list is filled the control has nothing to show.
    const size_t i = static_cast<size_t>(key);
    if (m_show.size() <= i)
        m_show.resize(i + 1);
    m_show[i] = [combo, value] {
        const QString wanted = *value;
        const int found = FindComboIndex(combo, wanted);
        if (combo->count() > 0 && combo->itemText(found) == wanted)
            combo->setCurrentIndex(found);
        if (combo->isEditable())
            combo->setEditText(wanted); // also when the entry was already selected but edited
    };
    return combo;
}
