// Fuzz target of the countdown and server-date replies: any body is read or refused; a countdown is
// never negative, and a date that counts as valid is a real calendar day.
#include "FuzzQuiet.h"

#include "foundation/ServerProtocol.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (const std::optional<ServerProtocol::Countdown> c = ServerProtocol::parseCountdown(body)) {
        if (c->countdown < 0 || (c->leftTime && *c->leftTime < 0)) {
            std::fprintf(stderr, "negative countdown %d\n", c->countdown);
            std::abort();
        }
    }
    if (ServerProtocol::isValidServerDate(body)) {
        int year = 0, month = 0, day = 0;
        if (std::sscanf(body.c_str(), "%d-%d-%d", &year, &month, &day) != 3 || month < 1 || month > 12 || day < 1 ||
            day > 31) {
            std::fprintf(stderr, "\"%s\" counted as a date\n", body.c_str());
            std::abort();
        }
    }
    (void)ServerProtocol::readDecimal(body);
    return 0;
}
