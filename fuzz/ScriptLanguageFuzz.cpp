// Fuzz target of the automation script language: any text is checked and run against a driver that
// only counts, so no command can touch the machine; nothing may fault or hang.
#include "FuzzQuiet.h"

#include "engine/app/ScriptDriver.h"
#include "engine/app/ScriptRunner.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

class CountingDriver final : public ke::ScriptDriver {
public:
    void wait(double seconds) override
    {
        // A script's wait reaches the driver already bounded.
        if (!(seconds >= 0) || seconds > 86400.0 + 1) std::abort();
        waited += seconds;
    }
    void frame() override {}
    void touchDown(const ke::Vec2&) override {}
    void touchMove(const ke::Vec2&) override {}
    void touchUp(const ke::Vec2&) override {}
    void back() override {}
    bool screenshot(const std::string&, std::string& error) override
    {
        error = "not in the fuzzer";
        return false;
    }
    bool finished() const override { return false; }
    double waited = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzQuiet();
    CountingDriver driver;
    std::ostringstream out;
    std::ostringstream err;
    ke::ScriptRunner runner(driver, out, err);
    runner.run(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    return 0;
}
