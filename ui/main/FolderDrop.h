#pragma once
// Folders and photos dropped on the main window: a folder dropped on a folder field goes into
// that field, one dropped anywhere else becomes the source folder; dropped photos give their
// folder (to the field they land on, elsewhere to the source). Ctrl+V of a copied file or
// folder in a field pastes its path. The field takes the path as if it were typed, so the
// record and everything bound to it follow.
#include <QObject>
#include <QString>
#include <optional>

class QLineEdit;
class QMimeData;
class QWidget;

class FolderDrop : public QObject
{
    Q_OBJECT
public:
    FolderDrop(QWidget* window, QLineEdit* sourceField, QLineEdit* targetField);

    // The folder a drop of `data` names: the first local folder, else the folder of the first
    // local photo; nothing for text, other files or remote addresses.
    static std::optional<QString> folderOf(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static void take(QLineEdit* field, const QString& folder);

    QWidget* m_window;
    QLineEdit* m_source;
    QLineEdit* m_target;
};
