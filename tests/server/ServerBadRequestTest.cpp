// Bad input of every kind: each answered 400 (or 405 for a wrong method) with a one-line reason,
// each logged, and nothing stored.
#include "ServerUnderTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace {

// This and kIndex end in "?", so a case only appends its query to get a full request target.
const std::string kRank = "/service/setusernews.php?";
// A complete, valid rank query that serves as the base for cases with a single fault. It has to
// end in "sort=desc": the "sort up" case cuts the last four characters and appends "asc", and
// "sort twice" relies on a sort being there already.
const std::string kGood = "id=dev-1&name=dev-1&top=10&difficulty=0&game=kelvanehd&sort=desc";
const std::string kIndex = "/index.php?";

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

// Rows in a table of the server's SQLite file.
int64_t rows(const std::string& dataDir, const char* table)
{
    sqlite3* db = nullptr;
    // Stays -1 when the file, the table or the query fails, so a caller expecting 0 rows cannot
    // mistake an unreadable database for an empty one.
    int64_t n = -1;
    // Read-only without the create flag: a wrong path makes the open fail instead of leaving a
    // new, empty database behind.
    if (sqlite3_open_v2((dataDir + "/kelvane.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        // SQLite cannot bind a table name as a parameter, so it is joined into the statement. Pass
        // only fixed names from the tests here.
        if (sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &s, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            n = sqlite3_column_int64(s, 0);
        }
        // Runs after a failed prepare too: the statement is then null, and finalizing null does
        // nothing.
        sqlite3_finalize(s);
    }
    // Closed even when the open failed, because SQLite usually hands out a handle in that case as
    // well, and it must be released.
    sqlite3_close(db);
    return n;
}

// One refused request and its expected answer. The target is sent with its percent escapes already
// in place, and the reason is matched as a substring, so a case may give just the telling part.
struct Bad {
    const char* what;
    std::string method;
    std::string target;
    int status;
    std::string reason; // part of the one-line reply
};

// Runs well-formed HTTP with bad parameters through a client library, then badly framed bodies
// through a raw connection, all against one server. The row and log counts at the end therefore
// cover both tables of cases together.
TEST(ServerBadRequestTest, EachIsRefusedWithItsReasonAndNothingIsStored)
{
    // Leaves out level and cundang on purpose: each case adds its own, so that the value under
    // test is the only thing wrong.
    const std::string notify = kIndex + "action=Kelvane.notify&game=kelvanehd&id=dev-1";
    const std::string count = kIndex + "action=Kelvane.getCoundown&game=kelvanehd&id=dev-1";
    // Each request carries one fault, otherwise the reason would depend on the order of the
    // server's checks. Limits are probed one step outside: 600001 against 600000 for difficulty 0,
    // 90001 against 90000 for difficulty 1, 129 bytes against 128. The 405 cases that have a query
    // use a complete one, so the method alone is at fault.
    const std::vector<Bad> cases = {
        {"no id", "POST", kRank + "name=d&top=1&difficulty=0&game=kelvanehd", 400, "missing parameter \"id\""},
        {"no name", "POST", kRank + "id=d&top=1&difficulty=0&game=kelvanehd", 400, "missing parameter \"name\""},
        {"no top", "POST", kRank + "id=d&name=d&difficulty=0&game=kelvanehd", 400, "missing parameter \"top\""},
        {"no difficulty", "POST", kRank + "id=d&name=d&top=1&game=kelvanehd", 400, "\"difficulty\""},
        {"no game", "POST", kRank + "id=d&name=d&top=1&difficulty=0", 400, "missing parameter \"game\""},
        {"empty id", "POST", kRank + "id=&name=d&top=1&difficulty=0&game=k", 400, "\"id\" is empty"},
        {"negative score", "POST", kRank + "id=d&name=d&top=-1&difficulty=0&game=k", 400, "not a non-negative integer"},
        {"text score", "POST", kRank + "id=d&name=d&top=abc&difficulty=0&game=k", 400, "not a non-negative integer"},
        {"fraction score", "POST", kRank + "id=d&name=d&top=1.5&difficulty=0&game=k", 400, "not a non-negative"},
        {"padded score", "POST", kRank + "id=d&name=d&top=%2012&difficulty=0&game=k", 400, "not a non-negative"},
        {"huge score", "POST", kRank + "id=d&name=d&top=99999999999999999999999&difficulty=0&game=k", 400, "\"top\""},
        {"beyond 600 levels", "POST", kRank + "id=d&name=d&top=600001&difficulty=0&game=k", 400, "outside 0..600000"},
        {"beyond the race", "POST", kRank + "id=d&name=d&top=90001&difficulty=1&game=k", 400, "outside 0..90000"},
        {"difficulty 2", "POST", kRank + "id=d&name=d&top=1&difficulty=2&game=k", 400, "outside 0..1"},
        {"id of 129 bytes", "POST", kRank + "id=" + repeat('a', 129) + "&name=d&top=1&difficulty=0&game=k", 400,
         "longer than 128 bytes"},
        {"name of 129 bytes", "POST", kRank + "id=d&name=" + repeat('n', 129) + "&top=1&difficulty=0&game=k", 400,
         "longer than 128 bytes"},
        {"quote in id", "POST", kRank + "id=a%27%3B%20DROP%20TABLE%20ranks%3B--&name=d&top=1&difficulty=0&game=k", 400,
         "\"id\" is malformed"},
        {"control in name", "POST", kRank + "id=d&name=a%01b&top=1&difficulty=0&game=k", 400, "\"name\" is malformed"},
        {"bad UTF-8 name", "POST", kRank + "id=d&name=%C3%28&top=1&difficulty=0&game=k", 400, "\"name\" is malformed"},
        {"slash in game", "POST", kRank + "id=d&name=d&top=1&difficulty=0&game=a%2Fb", 400, "\"game\" is malformed"},
        {"id twice", "POST", kRank + "id=d&id=e&name=d&top=1&difficulty=0&game=k", 400, "more than once"},
        // The same pair twice is still two parameters, and so is a name that is encoded.
        {"same id twice", "POST", kRank + "id=d&id=d&name=d&top=1&difficulty=0&game=k", 400, "\"id\" given more"},
        {"same action twice", "POST", notify + "&level=1&cundang=1&action=Kelvane.notify", 400, "\"action\" given"},
        {"encoded action twice", "POST", notify + "&level=1&cundang=1&%61ction=Kelvane.notify", 400, "\"action\" given"},
        {"same format twice", "GET", "/rank?game=k&difficulty=0&format=json&format=json", 400, "\"format\" given"},
        {"sort twice", "POST", kRank + kGood + "&sort=desc", 400, "\"sort\" given more than once"},
        {"level without a value", "POST", notify + "&level&cundang=1", 400, "\"level\" is empty"},
        {"sort up", "POST", kRank + kGood.substr(0, kGood.size() - 4) + "asc", 400, "\"sort\" must be one of desc"},
        {"no action", "POST", kIndex + "game=k&id=d&level=1&cundang=1", 400, "missing parameter \"action\""},
        {"unknown action", "POST", kIndex + "action=Kelvane.reset&game=k&id=d&level=1&cundang=1", 400, "unknown action"},
        {"mode 9", "POST", notify + "&level=9&cundang=1", 400, "\"level\" is outside 0..8"},
        {"mode -1", "POST", notify + "&level=-1&cundang=1", 400, "\"level\" is not a non-negative integer"},
        {"slot 0", "POST", notify + "&level=1&cundang=0", 400, "\"cundang\" is outside 1..3"},
        {"slot 4", "POST", notify + "&level=1&cundang=4", 400, "\"cundang\" is outside 1..3"},
        {"no slot", "POST", notify + "&level=1", 400, "missing parameter \"cundang\""},
        {"countdown mode x", "POST", count + "&level=x&cundang=1", 400, "\"level\" is not a non-negative integer"},
        {"countdown no id", "POST", kIndex + "action=Kelvane.getCoundown&game=k&level=1&cundang=1", 400,
         "missing parameter \"id\""},
        {"app key with space", "POST", "/activity/bad%20key/newyear", 400, "malformed application key"},
        {"app key with an encoded slash", "POST", "/activity/a%2Fb/newyear", 400, "malformed application key"},
        {"app key too long", "POST", "/activity/" + repeat('k', 129) + "/newyeartest", 400, "malformed application key"},
        {"rank page without game", "GET", "/rank?difficulty=0", 400, "missing parameter \"game\""},
        {"rank page format", "GET", "/rank?game=k&difficulty=0&format=xml", 400, "\"format\" must be one of html,json"},
        {"rank post by GET", "GET", kRank + kGood, 405, "method not allowed"},
        {"clear by GET", "GET", notify + "&level=1&cundang=1", 405, "method not allowed"},
        {"date by PUT", "PUT", "/app/nowtime.php", 405, "method not allowed"},
    };
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    for (const Bad& c : cases) {
        // A new client for each case, so a connection the server closes after a refusal cannot
        // disturb the next request.
        httplib::Client client("127.0.0.1", server.port());
        // Anything other than GET and PUT is sent as POST, so a case with a further method needs a
        // branch here first.
        httplib::Result res = c.method == "GET"  ? client.Get(c.target.c_str())
                              : c.method == "PUT" ? client.Put(c.target.c_str(), "", "text/plain")
                                                  : client.Post(c.target.c_str());
        // The result is empty when no HTTP reply arrived at all; it must not be dereferenced then.
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what << ": " << c.target << " -> " << res->body;
        // Also rules out an empty body, which the newline check below would accept: find gives
        // npos, and size 0 minus 1 wraps round to the same value.
        EXPECT_NE(res->body.find(c.reason), std::string::npos) << c.what << ": " << res->body;
        // One line.
        EXPECT_EQ(res->body.find('\n'), res->body.size() - 1) << c.what << ": " << res->body;
    }
    // Bodies: too large, sent in chunks, or longer than announced.
    const std::string rankLine = "POST " + kRank + kGood + " HTTP/1.1\r\nHost: x\r\n";
    // Requests written out byte by byte, since a client library sets the body headers itself and
    // would not send contradictory ones.
    struct Raw {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // rankLine stops after the Host header, so each case supplies its own body headers, the blank
    // line and the body. The query is the valid one, which leaves the framing as the only fault:
    // "short body", for instance, announces 100 bytes and sends 5.
    const Raw raws[] = {
        {"large body", rankLine + "Content-Length: 5000\r\n\r\n" + repeat('x', 5000), "request body too large"},
        {"chunked body", rankLine + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "Transfer-Encoding"},
        {"two lengths", rankLine + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nab", "more than one Content-Length"},
        {"odd length", rankLine + "Content-Length: 1e3\r\n\r\n", "Content-Length is not a number"},
        {"short body", rankLine + "Content-Length: 100\r\n\r\nshort", "shorter than its Content-Length"},
    };
    for (const Raw& r : raws) {
        const std::string reply = server.raw(r.bytes, 15000);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << r.what << ": " << reply;
        EXPECT_NE(reply.find(r.reason), std::string::npos) << r.what << ": " << reply;
        // Once a body is refused, the end of the request is uncertain; on a connection kept open,
        // leftover bytes could be taken for the next request.
        EXPECT_NE(reply.find("<closed>"), std::string::npos) << r.what << ": the connection stays open: " << reply;
    }
    // Stopped before the database and log are read, because a request's log line is written after
    // its reply.
    ASSERT_TRUE(server.stop());
    EXPECT_EQ(rows(server.dataDir(), "ranks"), 0);
    EXPECT_EQ(rows(server.dataDir(), "clears"), 0);
    // One log line for each, with its reason.
    const std::string log = server.log();
    // Counts the status with a space on both sides, so that digits inside a longer number, such as
    // a size, do not match.
    size_t refused = 0;
    for (const char* status : {" 400 ", " 405 "}) {
        for (size_t at = log.find(status); at != std::string::npos; at = log.find(status, at + 1)) {
            ++refused;
        }
    }
    // Every request of this test is refused, so the sum is exact: a missing or doubled log line
    // fails, and so does an accepted request.
    EXPECT_EQ(refused, cases.size() + std::size(raws)) << log;
}

TEST(ServerBadRequestTest, NamesAreStoredAsTheyCame)
{
    // A name may hold quotes and SQL; it is a value, never part of a statement.
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    // The name decodes to Robert'); DROP TABLE ranks;-- followed by a space and the three UTF-8
    // bytes of a snowman.
    const auto r = server.post(kRank + "id=dev-q&name=Robert%27)%3B%20DROP%20TABLE%20ranks%3B--%20%E2%98%83&top=3"
                                       "&difficulty=0&game=kelvanehd");
    ASSERT_EQ(r.status, 200) << r.body;
    const auto page = server.get("/rank?game=kelvanehd&difficulty=0&format=json");
    EXPECT_NE(page.body.find("Robert'); DROP TABLE ranks;-- \xE2\x98\x83"), std::string::npos) << page.body;
    ASSERT_TRUE(server.stop());
    // Exactly one row shows that the table is still there and that the name went in as plain data.
    EXPECT_EQ(rows(server.dataDir(), "ranks"), 1);
}

TEST(ServerBadRequestTest, ValuesAreEverythingAfterTheFirstEquals)
{
    struct Case {
        std::string name;     // as sent in the address
        std::string stored;   // as the ranking shows it
    };
    // "=lead" is sent as name==lead, so the value itself starts with an equals sign. "a%3Db" must
    // be split before it is decoded, and "100%25" decoded just once, to "100%".
    const std::vector<Case> cases = {
        {"a=b=c", "a=b=c"},
        {"=lead", "=lead"},
        {"a%3Db", "a=b"},
        {"%E2%98%83", "\xE2\x98\x83"},
        {"100%25", "100%"},
    };
    ServerUnderTest server;
    ASSERT_TRUE(server.start());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each case gets an id of its own, dev-eq0 to dev-eq4, and a distinct score from 10 to 14,
        // so no entry replaces another and the order is certain.
        const auto r = server.post(kRank + "id=dev-eq" + std::to_string(i) + "&name=" + cases[i].name + "&top=" +
                                   std::to_string(10 + i) + "&difficulty=0&game=kelvanehd");
        ASSERT_EQ(r.status, 200) << cases[i].name << ": " << r.body;
    }
    const auto page = nlohmann::json::parse(server.get("/rank?game=kelvanehd&difficulty=0&format=json").body);
    // Must hold before the loop: indexing a const JSON array is not bounds-checked.
    ASSERT_EQ(page["top"].size(), cases.size());
    // With five cases, case 0 scored 10 and is looked up at position 4, while case 4 scored 14 and
    // is at position 0.
    for (size_t i = 0; i < cases.size(); ++i) {
        // Higher scores first: the last case leads.
        EXPECT_EQ(page["top"][cases.size() - 1 - i]["name"], cases[i].stored) << cases[i].name;
    }
}

} // namespace
