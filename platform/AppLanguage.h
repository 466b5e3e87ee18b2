#pragma once
// The language of the program's texts. The Japanese texts are the source texts; English comes
// from translations/mivora_en.ts, built into the executables.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QCoreApplication;

enum class AppLanguage { Japanese, English };

// "--lang ja|en" (or --lang=..) among args first, then the MIVORA_LANG value, then the
// desktop's language: Japanese for ja*, English otherwise. An unknown value is passed over.
AppLanguage chooseAppLanguage(
    const QStringList& args, const QString& environment, const QStringList& uiLanguages);
// The same from the process's arguments, environment and locale.
AppLanguage systemAppLanguage(const QStringList& args);
// Installs the program's and Qt's own translations for language; they live as long as app.
void installAppLanguage(QCoreApplication& app, AppLanguage language);
// "ja" or "en", e.g. for a value given on the command line; empty for anything else.
QString appLanguageCode(const QString& value);
