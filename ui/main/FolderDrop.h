#pragma once
// Folders and photos dropped on the main window: a folder dropped on a folder field goes into
// that field, one dropped anywhere else becomes the source folder; dropped photos make their
// folder the source folder wherever they land (photos are what a run reads). Ctrl+V in a
// field pastes a copied file's or folder's path, and a copied line without its line break.
// The field takes the path as if it were typed, so the record and all bound to it follow.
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

    struct Dropped {
        QString folder;
        bool ofPhotos = false; // the folder holding dropped photos, not a dropped folder
    };
    // What a drop of `data` names: the first local folder, else the folder of the first local
    // photo; nothing for text, other files or remote addresses.
    static std::optional<Dropped> folderOf(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static void take(QLineEdit* field, const QString& folder);

    QWidget* m_window;
    QLineEdit* m_source;
    QLineEdit* m_target;
};
