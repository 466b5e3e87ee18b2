#include "SrgbProfile.h"

#include <algorithm>
#include <iterator>
#include <lcms2.h>

namespace
{

QByteArray makeProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return {};
    QByteArray bytes;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    // lcms2 stamps the header with the clock time when the profile is made, which would make
    // two runs of the same photos differ byte for byte. A fixed date keeps outputs
    // reproducible; the date says nothing about the colours.
    if (bytes.size() >= 128) {
        static const unsigned char fixedDate[12] = { 0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0 }; // 2024-01-01
        std::copy(std::begin(fixedDate), std::end(fixedDate), bytes.begin() + 24);
        // So does the platform it was built for (MSFT on Windows): one value, the one every
        // earlier output carries, so a photo converts to the same bytes on every system.
        static const char platform[4] = { 'A', 'P', 'P', 'L' };
        std::copy(std::begin(platform), std::end(platform), bytes.begin() + 40);
        // A profile ID covers the header, date included; all zeros means "not computed".
        std::fill(bytes.begin() + 84, bytes.begin() + 100, '\0');
    }
    return bytes;
}

} // namespace

const QByteArray& srgbIccProfile()
{
    static const QByteArray profile = makeProfile();
    return profile;
}
