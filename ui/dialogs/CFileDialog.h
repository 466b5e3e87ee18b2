#pragma once
// The open/save file dialog as a plain object: set the properties, call Show, read FileName
// and FileTitle back. Filter is "description|pattern|description|pattern"; several patterns
// of one pair are separated by ";". FileName holds at most 260 characters going in.
#include "ui/AppContext.h"
#include "ui/UiServices.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class QWidget;
struct FileDialogRequest;

class CFileDialog
{
public:
    static constexpr int kMaxPath = 260;
    static constexpr int kMaxFilter = 32767;
    static constexpr qint32 kFileMustExist = 0x1000;
    static constexpr qint32 kOverwritePrompt = 0x2;

    explicit CFileDialog(const AppContext& ctx);

    QString DialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString& v) { m_dialogTitle = v; }
    QString Filter() const { return m_filter; }
    void setFilter(const QString& v) { m_filter = v; }
    qint16 FilterIndex() const { return m_filterIndex; }
    void setFilterIndex(qint16 v) { m_filterIndex = v; }
    QString DefaultExt() const { return m_defaultExt; }
    void setDefaultExt(const QString& v) { m_defaultExt = v; }
    QString InitialDir() const { return m_initialDir; }
    void setInitialDir(const QString& v) { m_initialDir = v; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& v) { m_fileName = v; }
    QString FileTitle() const { return m_fileTitle; }
    void setFileTitle(const QString& v) { m_fileTitle = v; }
    qint32 Flags() const { return m_flags; }
    void setFlags(qint32 v) { m_flags = v; }
    QWidget* hWndParent() const { return m_parent; }
    void setHWndParent(QWidget* v) { m_parent = v; }
    // Kept for callers; the name buffers are 260 characters whatever it says.
    qint16 MaxFileSize() const { return m_maxFileSize; }
    void setMaxFileSize(qint16 v) { m_maxFileSize = v; }

    // fOpen: the open dialog, else the save dialog. True when the user confirmed a file; only
    // then are FileName and FileTitle replaced.
    bool Show(bool fOpen);

    // "desc|pat|desc|pat" as Qt name filters ("desc (pat)"); an unpaired description is dropped.
    static QStringList nameFilters(const QString& filter);
    // The request Show would pass, or nothing when the properties cannot be shown.
    std::optional<FileDialogRequest> request(bool fOpen) const;

private:
    AppContext m_ctx;
    QString m_dialogTitle;
    QString m_filter;
    qint16 m_filterIndex = 0;
    QString m_defaultExt;
    QString m_initialDir;
    QString m_fileName;
    QString m_fileTitle;
    qint32 m_flags = 0;
    QWidget* m_parent = nullptr;
    qint16 m_maxFileSize = 0;
};
