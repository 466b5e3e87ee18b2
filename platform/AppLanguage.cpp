/*
 * Picks Japanese or English from the command line, then an environment value, then the desktop's
 * language list, and installs the matching translators. The Japanese texts need no translator of
 * the program's own. Only Qt's catalogue is loaded for Japanese, while English also loads the
 * built-in mivora_en.qm.
 */
#include "platform/AppLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString appLanguageCode(const QString& value)
{
    // Trimmed and lowercased, so " JA " counts as "ja". Any other value gives an empty string.
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("ja") || v == QLatin1String("en") ? v : QString();
}

AppLanguage chooseAppLanguage(
    const QStringList& args, const QString& environment, const QStringList& uiLanguages)
{
    QString forced;
    // Scanning continues to the end or to "--", so the last --lang decides. If its value is
    // neither ja nor en, forced ends up empty and the environment is consulted. A trailing
    // "--lang" with no value is ignored.
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--"))
            break;
        if (args.at(i) == QLatin1String("--lang") && i + 1 < args.size())
            forced = appLanguageCode(args.at(i + 1));
        else if (args.at(i).startsWith(QLatin1String("--lang=")))
            forced = appLanguageCode(args.at(i).mid(7));
    }
    if (forced.isEmpty())
        forced = appLanguageCode(environment);
    if (forced.isEmpty())
        forced = uiLanguages.isEmpty() || !uiLanguages.first().startsWith(QLatin1String("ja")) ? "en" : "ja";
    return forced == QLatin1String("ja") ? AppLanguage::Japanese : AppLanguage::English;
}

AppLanguage systemAppLanguage(const QStringList& args)
{
    return chooseAppLanguage(args, qEnvironmentVariable("MIVORA_LANG"), QLocale::system().uiLanguages());
}

void installAppLanguage(QCoreApplication& app, AppLanguage language)
{
    // Qt's own dialogs (file, colour, font, message-box buttons) speak the same language.
    const QString qtName = language == AppLanguage::Japanese ? "qtbase_ja" : "qtbase_en";
    // Parented to app, so the translator is deleted with it whether or not loading succeeded.
    auto* qt = new QTranslator(&app);
    if (qt->load(qtName, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qt);
    if (language == AppLanguage::English) {
        auto* own = new QTranslator(&app);
        if (own->load(QStringLiteral(":/i18n/mivora_en.qm")))
            app.installTranslator(own);
    }
}
