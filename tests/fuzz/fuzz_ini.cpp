// The INI store and LoadPreset on any bytes a preset file may hold. Beyond memory errors it
// checks what the store promises: a load never changes the file, and a value that was written
// reads back as written.
#include "FuzzSupport.h"
#include "platform/IniStore.h"
#include "settings/CPrivateProfile.h"
#include "settings/basIO.h"

#include <QHash>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::initApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/preset.pro");
    if (!FuzzSupport::writeBytes(path, data, size))
        return 0;
    const QByteArray before = QByteArray(reinterpret_cast<const char*>(data), int(size));

    // Keys that real presets hold, plus one the bytes may spell in any case.
    QByteArray value;
    IniStore::readValue(path, QStringLiteral("Kihon"), QStringLiteral("NewWidth"), value);
    IniStore::readValue(path, QStringLiteral("timestamp"), QStringLiteral("FORMAT"), value);
    IniStore::parseInteger(before);
    IniStore::parseWideInteger(before);
    // One pass for many keys reads what each single read does.
    const QList<IniStore::Key> keys = { { QStringLiteral("Kihon"), QStringLiteral("NewWidth") },
        { QStringLiteral("timestamp"), QStringLiteral("FORMAT") },
        { QStringLiteral("Kihon"), QStringLiteral("newwidth") },
        { QStringLiteral("Mivora"), QStringLiteral("SideLength") } };
    const QList<QByteArray> all = IniStore::readValues(path, keys);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QByteArray one;
        const bool found = IniStore::readValue(path, keys[i].section, keys[i].key, one);
        if (found == all[i].isNull() || (found && one != all[i]))
            FuzzSupport::fail("readValues differs from readValue");
    }
    const CPrivateProfile ini;
    ini.GetValueString(path, QStringLiteral("Kihon"), QStringLiteral("InportFolder"));
    ini.GetValueLong(path, QStringLiteral("Main"), QStringLiteral("Top"));

    Settings settings;
    int errorCode = 0;
    PresetLoadContext ctx;
    ctx.programFolder = QStringLiteral("/program");
    ctx.frameTitles = { QStringLiteral("frame1") };
    LoadPreset(settings, path, errorCode, ctx);
    if (FuzzSupport::readBytes(path) != before)
        FuzzSupport::fail("LoadPreset changed the file");

    // One write into the fuzzed file: it must read back, whatever surrounds it.
    const QString written = QStringLiteral("値=%1").arg(size);
    if (IniStore::writeValue(path, QStringLiteral("Fuzz"), QStringLiteral("Key"), written)
        != IniStore::WriteResult::Written)
        FuzzSupport::fail("writeValue refused a storable value");
    if (ini.GetValueString(path, QStringLiteral("fuzz"), QStringLiteral("KEY")) != written)
        FuzzSupport::fail("a written value did not read back");

    // Every few inputs, a whole preset saved over the fuzzed file and loaded again.
    if (qHash(before) % 8 == 0) {
        FuzzSupport::writeBytes(path, data, size);
        Settings saved;
        saved.timeStamp.Format = QStringLiteral("yyyy年mm月dd日");
        saved.kihon.NewWidth = 640;
        if (!SavePreset(saved, path, errorCode))
            FuzzSupport::fail("SavePreset failed on a writable file");
        Settings loaded;
        if (!LoadPreset(loaded, path, errorCode, ctx))
            FuzzSupport::fail("a saved preset did not load");
        if (loaded.timeStamp.Format != saved.timeStamp.Format || loaded.kihon.NewWidth != 640)
            FuzzSupport::fail("a saved preset loaded other values");
    }
    return 0;
}
