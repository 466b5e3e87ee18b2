#pragma once
// The drive list of the folder dialog: the mounted volumes, "/" first. The selection follows
// any path given to setDriveFromPath (the volume that holds it).
#include <QComboBox>
#include <QStringList>

class DriveListBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DriveListBox(QWidget* parent = nullptr);

    QString drive() const; // the root path of the selected volume
    // Selects the volume holding path; driveChanged fires when the selection changes.
    void setDriveFromPath(const QString& path);
    // The listed volume that holds path ("/" at worst).
    QString driveOf(const QString& path) const;

signals:
    void driveChanged(const QString& root);

private:
    QStringList m_roots;
};
