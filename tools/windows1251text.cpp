/*
 * Hands plain ASCII and invalid UTF-8 back byte for byte and lets GLib convert the rest.
 */
#include "tools/windows1251text.h"

#include <algorithm>
#include <glib.h>

std::vector<std::uint8_t> windows1251Text(std::string_view utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || !g_utf8_validate(utf8.data(), gssize(utf8.size()), nullptr))
        return {utf8.begin(), utf8.end()};
    gsize written = 0;
    gchar* converted = g_convert_with_fallback(utf8.data(), gssize(utf8.size()), "WINDOWS-1251",
                                               "UTF-8", "?", nullptr, &written, nullptr);
    // g_convert_with_fallback returns null on failure; null plus 0 is an empty range, so the
    // result is then empty.
    std::vector<std::uint8_t> bytes(converted, converted + (converted ? written : 0));
    g_free(converted);
    return bytes;
}
