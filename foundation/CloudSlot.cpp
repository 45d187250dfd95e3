// Cloud saves of a slot: the two requests, their replies, the check before a slot is replaced and
// the command-line form (see CloudSlot.h).
#include "foundation/CloudSlot.h"

#include "foundation/AppState.h"
#include "foundation/KeyScheme.h"
#include "foundation/SecureUserDefaults.h"
#include "foundation/ServerAddress.h"

#include "engine/base/Log.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <ostream>

namespace {

using Family = KeyScheme::Family;

// The code alphabet of the server: no 0 and O, 1, I and L, U.
constexpr const char* kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
// Counted without separators: a code shown as KF7M-3QXP-9TWD has 14 characters, 12 of which count.
constexpr std::size_t kCodeLength = 12;

// The level the slot screen shows: the levels of the chapters before, the position, plus 1.
int levelNumber(int chapter, int position)
{
    // The chapter can come from a stored or a fetched slot, so it is clamped before it limits the
    // loop: a negative one adds no chapters, and one past the table stops at its end.
    const AppState& st = AppState::shared();
    // Positions count from 0. Chapter 2, position 3 with chapters of 5 and 5 levels gives 4 + 5 +
    // 5 = 14.
    int level = position + 1;
    chapter = std::clamp(chapter, 0, static_cast<int>(st.startSizeArr.size()));
    for (int i = 0; i < chapter; ++i) {
        const int size = st.startSizeArr[static_cast<std::size_t>(i)];
        // A command-line run has no game state: the chapters are 5, 5, then 10 levels, as at start-up.
        level += size > 0 ? size : (i < 2 ? 5 : 10);
    }
    return level;
}

// A key absent from the fetched slot reads as 0, so a slot without progress keys comes out as
// level 1 with score 0.
int intValue(const std::map<std::string, std::string>& values, const std::string& key)
{
    const auto it = values.find(key);
    return it == values.end() ? 0 : SecureUserDefaults::parseInt(it->second);
}

// The status stays 0 unless an HTTP answer arrived in full; both reply readers take 0 as "no
// answer", and only then use the error text.
struct Reply {
    long status = 0;
    std::string body;
    std::string retryAfter;
    std::string error;
};

#ifdef __EMSCRIPTEN__
// The browser has no blocking requests: the command-line form is a desktop one (the cloud slot
// screen sends its requests through the asynchronous HTTP client instead).
Reply post(const std::string&, const std::string&)
{
    Reply reply;
    reply.error = "not available in the browser";
    return reply;
}
#else
// Write callback of libcurl. The data has no terminating zero, so its length must come from size *
// count, and returning any other number than that ends the transfer with an error.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target)
{
    auto* text = static_cast<std::string*>(target);
    const std::size_t n = size * count;
    // A reply larger than a slot could be is not a slot: the transfer stops.
    if (text->size() + n > CloudSlot::kMaxSlotBytes + 4096) {
        // Past 65536 + 4096 = 69632 bytes the transfer fails, so post() leaves the status at 0 and
        // the caller sees no answer rather than a cut-off slot.
        return 0;
    }
    text->append(data, n);
    return n;
}

// Header callback of libcurl, called once for each header line. It must return the full length
// even for lines it ignores, or the request is aborted.
std::size_t header(char* data, std::size_t size, std::size_t count, void* target)
{
    const std::size_t n = size * count;
    std::string line(data, n);
    static const std::string kName = "retry-after:";
    // Header names are case-insensitive, so just the part as long as the name is lowered and
    // compared; shorter lines simply don't match.
    std::string lower = line.substr(0, std::min(line.size(), kName.size()));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == kName) {
        std::string value = line.substr(kName.size());
        // "Retry-After: 30" with its line end becomes "30". For a blank value the second search
        // finds nothing, and npos + 1 wraps to 0, which erases the whole string.
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r\n") + 1);
        static_cast<Reply*>(target)->retryAfter = value;
    }
    return n;
}

// One POST, waiting for its reply (the command line has no frame loop to hand replies over).
Reply post(const std::string& url, const std::string& body)
{
    Reply reply;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        reply.error = "the HTTP library could not start";
        return reply;
    }
    // Starts empty so that a failure libcurl has no detail for can be told apart and given the
    // general text of its code. The buffer must live until the request has ended.
    char error[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the body must outlive the perform call. The
    // explicit size below means it is not measured as a C string.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // This limit covers the whole request, including the up to 10 seconds allowed for connecting.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    // The two callbacks get different targets: collect() casts its pointer to a string, header()
    // casts its own to a Reply. Each data pointer must match its callback.
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/octet-stream");
    // An empty value removes the header, so libcurl does not wait for a "100 Continue" before it
    // sends a larger body.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(curl);
    // Refusals such as 404 or 500 also land here, since libcurl reports an error only when the
    // transfer itself fails; the readers sort them by status.
    if (rc == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    } else {
        reply.error = error[0] != '\0' ? error : curl_easy_strerror(rc);
    }
    // The list is used during the request and not copied, so it can be freed only after the
    // perform call.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}
#endif

// The server's one-line reason of a refusal.
std::string reasonOf(const std::string& body)
{
    // Without a line break, find() gives npos and the whole body is taken; the cap then keeps a
    // long page out of the message.
    std::string line = body.substr(0, body.find('\n'));
    if (line.size() > 200) {
        line.resize(200);
    }
    return line;
}

} // namespace

std::string CloudSlot::saveUrl()
{
    return ServerAddress::rankServer() + "/cloud/save";
}

std::string CloudSlot::loadUrl()
{
    return ServerAddress::rankServer() + "/cloud/load";
}

// The export is parsed into an ordered document so that its keys keep their order when written
// again. An empty result always comes with a reason in the error text, from the export or from the
// size check.
std::string CloudSlot::saveBody(int slot, std::string& error)
{
    const std::string text = SlotTransfer::exportText(slot, error);
    if (text.empty()) {
        return {};
    }
    // Without the file's indentation: the same slot in fewer bytes.
    const std::string body = nlohmann::ordered_json::parse(text, nullptr, false).dump();
    // The limit is measured on the compact text, which is what gets sent: 65536 bytes pass, 65537
    // do not.
    if (body.size() > kMaxSlotBytes) {
        error = "slot " + std::to_string(slot) + " is " + std::to_string(body.size()) + " bytes, more than the " +
                std::to_string(kMaxSlotBytes) + " the server keeps";
        return {};
    }
    return body;
}

// "kf7m-3qxp 9twd" becomes "KF7M3QXP9TWD". The output is written only on success, so a rejected
// entry leaves the caller's string as it was.
bool CloudSlot::loadBody(const std::string& typed, std::string& body)
{
    std::string code;
    for (char c : typed) {
        if (c == '-' || c == ' ') {
            continue;
        }
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // strchr also matches the terminating zero of the alphabet, so a zero character needs its
        // own test. The length test rejects a thirteenth character before it is added.
        if (c == '\0' || std::strchr(kCodeAlphabet, c) == nullptr || code.size() == kCodeLength) {
            return false;
        }
        code += c;
    }
    if (code.size() != kCodeLength) {
        return false;
    }
    body = code;
    return true;
}

CloudSlot::Saved CloudSlot::readSaveReply(long status, const std::string& body, const std::string& error)
{
    Saved saved;
    if (status == 0) {
        saved.outcome = Outcome::Unreachable;
        saved.message = "the server did not answer: " + error;
        return saved;
    }
    if (status == 200) {
        // With exceptions off, malformed JSON gives a discarded value that is not an object, and
        // falls through to the "no code" result.
        const nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
        if (doc.is_object() && doc.contains("code") && doc["code"].is_string()) {
            std::string bare;
            // The code is checked by the same rule as a typed one, so a code that loadBody() would
            // later reject is never shown as saved. The server's own form, with dashes, is what
            // gets kept.
            if (loadBody(doc["code"].get<std::string>(), bare)) {
                saved.outcome = Outcome::Done;
                saved.code = doc["code"].get<std::string>();
                if (doc.contains("expires") && doc["expires"].is_string()) {
                    saved.expires = doc["expires"].get<std::string>();
                }
                saved.message = "saved; code " + saved.code + " (valid until " + saved.expires + ")";
                return saved;
            }
        }
        saved.outcome = Outcome::ServerTrouble;
        saved.message = "the server's answer holds no code";
        return saved;
    }
    // 429 is tested first; then 503 counts as server trouble and 413 as a refusal.
    saved.outcome = status == 429 ? Outcome::TooManyTries : status >= 500 ? Outcome::ServerTrouble : Outcome::Refused;
    saved.message = "the server refused the save (" + std::to_string(status) + "): " + reasonOf(body);
    return saved;
}

CloudSlot::Fetched CloudSlot::readLoadReply(long status, const std::string& body, const std::string& retryAfter,
                                            const std::string& error)
{
    Fetched fetched;
    switch (status) {
    case 0:
        fetched.outcome = Outcome::Unreachable;
        fetched.message = "the server did not answer: " + error;
        break;
    case 200:
        fetched.outcome = Outcome::Done;
        // The text is handed on unchecked; plan() decides whether it is a usable slot.
        fetched.text = body;
        fetched.message = "fetched " + std::to_string(body.size()) + " bytes";
        break;
    case 404:
        fetched.outcome = Outcome::NoSuchCode;
        fetched.message = "no save under this code (mistyped, or older than 30 days)";
        break;
    case 429:
        fetched.outcome = Outcome::TooManyTries;
        // The wait is at least 1 second, even when the header gives 0 or less.
        fetched.retryAfter = std::max(1, SecureUserDefaults::parseInt(retryAfter));
        fetched.message = "too many tries, try again later (in " + std::to_string(fetched.retryAfter) + " s)";
        break;
    default:
        fetched.outcome = status >= 500 ? Outcome::ServerTrouble : Outcome::Refused;
        fetched.message = "the server refused the load (" + std::to_string(status) + "): " + reasonOf(body);
        break;
    }
    return fetched;
}

CloudSlot::Progress CloudSlot::progressOf(int slot)
{
    SecureUserDefaults* secure = SecureUserDefaults::sharedUserDefault();
    Progress p;
    p.level = levelNumber(secure->getSecureIntForKey(KeyScheme::slotProgress(Family::iStart, slot)),
                          secure->getSecureIntForKey(KeyScheme::slotProgress(Family::currentlevle, slot)));
    p.score = secure->getSecureIntForKey(KeyScheme::slotProgress(Family::score, slot));
    return p;
}

CloudSlot::Plan CloudSlot::plan(int slot, const std::string& text)
{
    Plan plan;
    SlotTransfer::Contents contents;
    const SlotTransfer::Result checked = SlotTransfer::checkText(text, "the cloud save", &contents);
    if (!checked.ok) {
        plan.message = checked.message;
        return plan;
    }
    // The keys in the text carry the number of the slot it was exported from, so a save of slot 2
    // loaded into slot 1 must be looked up under 2.
    const int from = contents.from;
    plan.incoming.level = levelNumber(intValue(contents.values, KeyScheme::slotProgress(Family::iStart, from)),
                                      intValue(contents.values, KeyScheme::slotProgress(Family::currentlevle, from)));
    plan.incoming.score = intValue(contents.values, KeyScheme::slotProgress(Family::score, from));
    plan.replaces = SecureUserDefaults::sharedUserDefault()->getSecureBoolForKey(KeyScheme::cundangInUse(slot));
    // For an empty target the current progress keeps its defaults and lessProgress stays false, so
    // there is nothing to confirm.
    if (plan.replaces) {
        plan.current = progressOf(slot);
        // The level decides first: against Lv 12 (3400), Lv 12 (3000) is less, but Lv 13 (0) is
        // not.
        plan.lessProgress = plan.incoming.level < plan.current.level ||
                            (plan.incoming.level == plan.current.level && plan.incoming.score < plan.current.score);
    }
    // Less progress does not clear ok; the caller has to look at lessProgress itself.
    plan.ok = true;
    plan.message = plan.replaces ? "slot " + std::to_string(slot) + " " + describe(plan.current) + " would become " +
                                       describe(plan.incoming)
                                 : "the empty slot " + std::to_string(slot) + " would become " + describe(plan.incoming);
    return plan;
}

// Does not compare progress, so a caller that wants the warning must call plan() first.
SlotTransfer::Result CloudSlot::apply(int slot, const std::string& text)
{
    return SlotTransfer::importText(slot, text, "the cloud save");
}

std::string CloudSlot::describe(const Progress& progress)
{
    return "Lv " + std::to_string(progress.level) + " (" + std::to_string(progress.score) + ")";
}

int CloudSlot::commandSave(int slot, std::ostream& out, std::ostream& err)
{
    std::string why;
    const std::string body = saveBody(slot, why);
    if (body.empty()) {
        err << "kelvane: slot " << slot << " not saved to the cloud: " << why << "\n";
        return 1;
    }
    const Reply reply = post(saveUrl(), body);
    const Saved saved = readSaveReply(reply.status, reply.body, reply.error);
    if (saved.outcome != Outcome::Done) {
        err << "kelvane: slot " << slot << " not saved to the cloud: " << saved.message << "\n";
        return 1;
    }
    ke::Log::info("cloud save: slot %d saved, valid until %s", slot, saved.expires.c_str());
    out << "code " << saved.code << "\n";
    return 0;
}

// The order matters: the code is checked before any request, and the slot is written only after
// the fetched text has passed plan() and the progress test.
int CloudSlot::commandLoad(int slot, const std::string& code, bool force, std::ostream& out, std::ostream& err)
{
    auto refuse = [&](const std::string& why) {
        err << "kelvane: slot " << slot << " not replaced, nothing changed: " << why << "\n";
        return 1;
    };
    std::string body;
    if (!loadBody(code, body)) {
        return refuse("\"" + code + "\" is not a code (" + std::to_string(kCodeLength) + " characters of " +
                      kCodeAlphabet + ", dashes and spaces aside)");
    }
    const Reply reply = post(loadUrl(), body);
    const Fetched fetched = readLoadReply(reply.status, reply.body, reply.retryAfter, reply.error);
    if (fetched.outcome != Outcome::Done) {
        return refuse(fetched.message);
    }
    // A refusal of the slot's checks says itself that nothing changed.
    auto refused = [&](const std::string& message) {
        err << "kelvane: slot " << slot << " not replaced: " << message << "\n";
        return 1;
    };
    const Plan p = plan(slot, fetched.text);
    if (!p.ok) {
        return refused(p.message);
    }
    // Force skips only this comparison; a text that failed plan() has already been turned away.
    if (p.lessProgress && !force) {
        return refuse("the cloud save has less progress: slot " + std::to_string(slot) + " is " +
                      describe(p.current) + ", the cloud save " + describe(p.incoming) +
                      " (--force replaces it all the same)");
    }
    const SlotTransfer::Result done = apply(slot, fetched.text);
    if (!done.ok) {
        return refused(done.message);
    }
    // The old progress comes from the plan made before apply(), because the store now holds the
    // new slot.
    out << "kelvane: slot " << slot << (p.replaces ? " " + describe(p.current) + " replaced by " : " is now ")
        << describe(p.incoming) << " from the cloud (" << done.keys << " keys)\n";
    return 0;
}
