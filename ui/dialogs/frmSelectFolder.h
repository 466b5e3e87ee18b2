#pragma once
// The program's modal folder chooser. The caller sets the properties, calls exec(), and takes
// usrFolderName() as the chosen folder only when usrTag() is "OK" ("ｷｬﾝｾﾙ" for Cancel, empty
// for the close box). The values stay readable after the window has closed.
// Position: section "SelectFolder" of the window position file, restored as it is shown
// (before its native window exists) and stored on every close.
#include "ui/AppContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class DriveListBox;
class FolderListBox;

class frmSelectFolder : public QDialog
{
    Q_OBJECT
public:
    explicit frmSelectFolder(const AppContext& ctx, QWidget* parent = nullptr);

    void setUsrCaption(const QString& v) { m_caption = v; }
    void setUsrTitle(const QString& v) { m_title = v; }
    void setUsrFolderName(const QString& v) { m_folderName = v; }
    QString usrFolderName() const { return m_folderName; }
    QString usrTag() const { return m_tag; }
    void setUsrHelpFile(const QString& v) { m_helpFile = v; }
    void setUsrHelpContextID(qint32 v) { m_helpContextId = v; }

    static constexpr const char* kSection = "SelectFolder";

    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void load();
    void onDriveChanged(const QString& root);
    void onOk();
    void onCancel();
    void onHelp();
    void onCreate();
    void onDelete();
    void onRename();

    AppContext m_ctx;
    QString m_caption;
    QString m_title;
    QString m_folderName;
    QString m_tag;
    QString m_helpFile;
    qint32 m_helpContextId = 0;
    bool m_loaded = false;

    QLabel* m_lblTitle;
    DriveListBox* m_drive;
    FolderListBox* m_folder;
    QLineEdit* m_txtFolder;
    QPushButton* m_cmdHelp;
};
