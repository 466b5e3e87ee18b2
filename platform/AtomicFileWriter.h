#pragma once
#include <QByteArray>
#include <QString>

// Writes bytes to a temporary file in the target's folder and renames it over the target.
// On any failure (missing folder, target is a folder, disk full) the temporary
// file is removed, an existing target is left byte-for-byte as it was, and false is returned,
// with the reason in words for the user in *why when given ("ﾌｫﾙﾀﾞがありません: /x").
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* why = nullptr);
