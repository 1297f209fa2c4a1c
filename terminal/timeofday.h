#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// The locale's long time format without its time-zone fields, with the separators and brackets
// that only framed the zone: ru_RU "HH:mm:ss", en_US "h:mm:ss AP", eu_ES "HH:mm:ss".
QString longTimeFormat(const QLocale& locale);

// time in that format: ru_RU "21:05:07", en_US "9:05:07 PM".
QString longTimeText(const QTime& time, const QLocale& locale);
