/*
 * Checks longTimeText() from two sides. A table pins the exact text for a few locales and times,
 * and a sweep goes through the locales that Qt lists. The sweep formats the same time with
 * QLocale's own long format to find the locales that show the zone, then looks in longTimeText()'s
 * result for the zone or traces of it.
 */
#include "terminal/timeofday.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <ostream>

namespace
{

struct TimeCase {
    const char* locale;
    QTime time;
    const char16_t* text;
};

// Names the case in test lists and failures, instead of a dump of its bytes.
void PrintTo(const TimeCase& timeCase, std::ostream* out)
{
    *out << timeCase.locale << " " << timeCase.time.toString().toStdString();
}

class LongTimeText : public testing::TestWithParam<TimeCase>
{
};

TEST_P(LongTimeText, ShowsTheLocalesLongFormatWithoutZone)
{
    EXPECT_EQ(longTimeText(GetParam().time, QLocale(QString::fromLatin1(GetParam().locale))),
              QStringView(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LongTimeText,
    testing::Values(TimeCase{"ru_RU", QTime(21, 5, 7), u"21:05:07"},
                    TimeCase{"ru_RU", QTime(9, 5, 7), u"09:05:07"},
                    TimeCase{"en_US", QTime(21, 5, 7), u"9:05:07 PM"},
                    TimeCase{"en_US", QTime(9, 5, 7), u"9:05:07 AM"},
                    TimeCase{"de_DE", QTime(21, 5, 7), u"21:05:07"},
                    // The zone framed by brackets, a comma, or leading the time.
                    TimeCase{"eu_ES", QTime(21, 5, 7), u"21:05:07"},
                    TimeCase{"be_BY", QTime(21, 5, 7), u"21:05:07"},
                    TimeCase{"zh_HK", QTime(21, 5, 7), u"下午9:05:07"},
                    // Quoted literals stay.
                    TimeCase{"fr_CA", QTime(21, 5, 7), u"21 h 05 min 07 s"}),
    [](const testing::TestParamInfo<TimeCase>& info) {
        // Gives names such as ru_RU_21 and ru_RU_9. The hour keeps two cases of one locale apart,
        // as gtest needs each name in a suite to be unique.
        return QStringLiteral("%1_%2")
            .arg(QLatin1StringView(info.param.locale))
            .arg(info.param.time.hour())
            .toStdString();
    });

TEST(LongTimeText, NoLocaleKeepsTheZoneOrWhatFramedIt)
{
    const QTime time(21, 5, 7);
    // The abbreviation comes from the machine's own zone, so the text searched for depends on
    // where the test runs.
    const QString zone = QDateTime::currentDateTime().timeZoneAbbreviation();
    const auto locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Counts the locales really checked. Without it, a run in which every locale was skipped would
    // pass having tested nothing.
    int withZoneShown = 0;
    for (const QLocale& locale : locales) {
        const QString withZone = locale.toString(time, locale.timeFormat(QLocale::LongFormat));
        if (!withZone.contains(zone))
            continue; // this locale's long format shows no zone
        ++withZoneShown;
        const QString text = longTimeText(time, locale);
        SCOPED_TRACE(locale.name().toStdString() + " " + text.toStdString());
        EXPECT_FALSE(text.contains(zone));
        for (const QStringView leftover : {u"()", u"[]", u"  "})
            EXPECT_FALSE(text.contains(leftover));
        // A zone cut from either end would leave its separating space there.
        EXPECT_EQ(text, text.trimmed());
        EXPECT_FALSE(text.endsWith(u','));
    }
    EXPECT_GT(withZoneShown, 0) << "no locale showed the zone " << zone.toStdString();
}

} // namespace
