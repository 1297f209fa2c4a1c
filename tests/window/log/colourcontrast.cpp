/*
 * Measures the distance between two colours in two ways. contrastRatio weighs linearised
 * components into a luminance for each colour and compares the two; deltaE2000 converts both to
 * Lab through one Little CMS transform, built at the first call and kept until the program ends.
 */
#include "tests/window/log/colourcontrast.h"

#include <algorithm>
#include <cmath>
#include <lcms2.h>

namespace
{

// An sRGB component, 0 to 1, in linear light.
double linear(double component)
{
    // Dark components follow a straight line, the rest a power curve: 0.5 gives (0.555 / 1.055) to
    // the power 2.4, about 0.214.
    return component <= 0.04045 ? component / 12.92 : std::pow((component + 0.055) / 1.055, 2.4);
}

cmsCIELab lab(const QColor& colour)
{
    struct Transform {
        cmsHTRANSFORM handle;
        Transform()
        {
            cmsHPROFILE srgb = cmsCreate_sRGBProfile();
            cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
            handle = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, 0);
            // The finished transform no longer needs its profiles.
            cmsCloseProfile(srgb);
            cmsCloseProfile(lab);
        }
        ~Transform() { cmsDeleteTransform(handle); }
    };
    static const Transform transform;
    const QRgb rgb = colour.rgb();
    const unsigned char in[3]{static_cast<unsigned char>(qRed(rgb)),
                              static_cast<unsigned char>(qGreen(rgb)),
                              static_cast<unsigned char>(qBlue(rgb))};
    cmsCIELab out{};
    cmsDoTransform(transform.handle, in, &out, 1);
    return out;
}

} // namespace

double colourcontrast::relativeLuminance(const QColor& colour)
{
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double colourcontrast::contrastRatio(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a), second = relativeLuminance(b);
    // Ordering by luminance makes the arguments interchangeable, and 0.05 keeps the divisor above
    // zero: white and black give 1.05 / 0.05 = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

double colourcontrast::deltaE2000(const QColor& a, const QColor& b)
{
    const cmsCIELab first = lab(a), second = lab(b);
    return cmsCIE2000DeltaE(&first, &second, 1, 1, 1);
}
