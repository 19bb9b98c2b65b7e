#include "tests/check_command.h"
#include "tests/local_server.h"
#include "tests/python_runner.h"
#include "tests/run_command.h"
#include "tests/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pardovane {
namespace {

using test::LocalServer;
using test::RunCommand;
using test::RunPython;
using test::ShellQuote;
using test::TempDir;

using test::Check;

// Each format reduced to the same outline: a line per listed page with its
// verdict (OK, Err or unreachable), a line per bad link as written, and the
// run's counts (links checked, links bad, bad pages).
constexpr const char* kJsonOutline = R"(
import json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    run = json.load(f)
links = bad = bad_pages = 0
for page in run['pages']:
    verdict = 'OK' if page['good'] else ('unreachable' if not page['reachable'] else 'Err')
    print('page', verdict, page['url'], sep='\t')
    for link in page['links']:
        if 'skipped' in link:
            continue
        links += 1
        if not link['good']:
            bad += 1
            print('bad', link['link'], sep='\t')
    bad_pages += not (page['reachable'] and page['downloaded'])
if (links, bad, bad_pages) != (run['checked'], run['errors'], run['badPages']):
    sys.exit('counts disagree with the pages: %r' % ((links, bad, bad_pages),))
print('counts', run['checked'], run['errors'], run['badPages'], sep='\t')
)";

// Read with junitparser, a JUnit consumer: the counts it works out must be
// the ones written, and no test case may hold more than one result.
constexpr const char* kJunitOutline = R"(
import sys
from junitparser import JUnitXml, Failure, Error
report = JUnitXml.fromfile(sys.argv[1])
def totals():
    return [(s.tests, s.failures, s.errors, s.skipped) for s in [report] + list(report)]
written = totals()
report.update_statistics()
assert written == totals(), (written, totals())
links = bad = bad_pages = 0
for suite in report:
    page, *link_cases = list(suite)
    assert page.name == suite.name == page.classname, (page.name, suite.name)
    for case in [page] + link_cases:
        assert len(case.result) <= 1, case.name
        assert case.classname == page.name
    if page.result:
        assert isinstance(page.result[0], Error)
        bad_pages += 1
        verdict = 'unreachable' if page.result[0].message.startswith('the page cannot be reached') else 'Err'
    else:
        verdict = 'Err' if any(case.result for case in link_cases) else 'OK'
    print('page', verdict, page.name, sep='\t')
    for case in link_cases:
        links += 1
        if case.result:
            assert isinstance(case.result[0], Failure)
            bad += 1
            print('bad', case.name, sep='\t')
print('counts', links, bad, bad_pages, sep='\t')
)";

// The same outline from the text report and stderr: the summary is its last
// line, and each bad page has a message there, also one that answered but
// could not be read, which the report shows only as "<Err>".
std::string TextOutline(const std::string& report, const std::string& messages)
{
    const auto lastLine = messages.rfind('\n', messages.size() - 2);
    const std::string summary = lastLine == std::string::npos ? messages : messages.substr(lastLine + 1);
    const std::string badBefore = "リンクをチェックするホームページ \"";
    const std::string badAfter = "\" にアクセスできません";
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < report.size(); start = end + 2) {
        end = report.find("\r\n", start);
        if (end == std::string::npos)
            return "unterminated line in the report";
        lines.push_back(report.substr(start, end - start));
    }
    std::string out;
    int badPages = 0;
    for (std::size_t at = 0; (at = messages.find(badBefore, at)) != std::string::npos; at += badBefore.size())
        ++badPages;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.starts_with(badBefore) && line.ends_with(badAfter)) {
            out += "page\tunreachable\t"
                + line.substr(badBefore.size(), line.size() - badBefore.size() - badAfter.size()) + "\n";
            ++i;  // the line asking to check the URL
            continue;
        }
        std::string badLines;
        for (++i; i < lines.size() && lines[i].ends_with("  <Error>"); ++i)
            badLines += "bad\t" + lines[i].substr(2, lines[i].size() - 2 - 9) + "\n";
        if (i >= lines.size() || (lines[i] != "  <OK>" && lines[i] != "  <Err>"))
            return "page block without a trailer: " + line;
        out.append("page\t").append(lines[i], 3, lines[i].size() - 4).append("\t").append(line);
        out.append("\n").append(badLines);
        ++i;  // the empty line after the trailer
    }
    // "チェック数/N  エラー/M"
    const auto slash = summary.find('/');
    const auto twoSpaces = summary.find("  ");
    const auto secondSlash = summary.rfind('/');
    return out + "counts\t" + summary.substr(slash + 1, twoSpaces - slash - 1) + "\t"
        + summary.substr(secondSlash + 1, summary.find('\n') - secondSlash - 1) + "\t"
        + std::to_string(badPages) + "\n";
}

// A small site made from a fixed seed: pages that link to each other and to
// everything a link can be: missing, failing, redirected well and badly,
// a local file, a closed port, a mail address, bot walls, the same link again.
struct GeneratedSite {
    LocalServer server;
    std::string closedPortUrl;
    std::vector<std::string> listed;

    static constexpr int kPages = 10;

    GeneratedSite()
    {
        {
            LocalServer closed;
            closed.Start();
            closedPortUrl = closed.Url("/x.html");
        }
        std::uint32_t seed = 20240607;
        auto next = [&seed](std::uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        // Good links come up about two times in three.
        const std::vector<std::string> kinds = {"p{k}.html",
                                                "../site/p{k}.html",
                                                "img/pic{k}.png",
                                                "./p{k}.html",
                                                "moved.html",
                                                "p{k}.html",
                                                "../site/p{k}.html",
                                                "img/pic{k}.png",
                                                "./p{k}.html",
                                                "renamed.html",
                                                "p{k}.html",
                                                "../site/p{k}.html",
                                                "img/pic{k}.png",
                                                "./p{k}.html",
                                                "missing{k}.html",
                                                "err500.html",
                                                "gone.html",
                                                "loop.html",
                                                "file:///etc/hostname",
                                                "mailto:someone@example.com",
                                                "walled.html",
                                                "challenged.html",
                                                closedPortUrl};
        for (int page = 0; page < kPages; ++page) {
            std::string html = "<html><body>\n";
            const std::uint32_t count = 4 + next(8);
            for (std::uint32_t n = 0; n < count; ++n) {
                std::string link = kinds[next(static_cast<std::uint32_t>(kinds.size()))];
                if (auto at = link.find("{k}"); at != std::string::npos)
                    link.replace(at, 3, std::to_string(next(kPages + 2)));
                html += link.ends_with(".png") ? "<img src=\"" + link + "\">\n"
                                               : "<a href=\"" + link + "\">x</a>\n";
            }
            server.Page("/site/p" + std::to_string(page) + ".html", html + "</body></html>\n");
        }
        // p10 and p11 are linked to but missing, like missing*.html.
        server.routes().Get(R"(/site/img/pic(\d+)\.png)", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("png", "image/png");
        });
        server.Status("/site/err500.html", 500);
        server.Status("/site/walled.html", 999);
        server.routes().Get("/site/challenged.html", [](const httplib::Request&, httplib::Response& r) {
            r.status = 403;
            r.set_header("cf-mitigated", "challenge");
        });
        server.Redirect("/site/moved.html", "/site/p0.html");
        server.Redirect("/site/renamed.html", "/site/p2.html", 301);
        server.Redirect("/site/gone.html", "/site/nowhere.html", 301);
        server.Redirect("/site/loop.html", "/site/loop.html");
        // Answers, then cuts its text short: reachable but never read.
        server.routes().Get("/site/cut.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(1000, "text/html", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write("<a href=", 8);
                return false;
            });
        });
        server.Start();

        // A thousand links, so that a document is written in several pieces.
        std::string clean;
        for (int n = 0; n < 1000; ++n)
            clean += "<a href=p1.html>1</a><img src=\"img/pic1.png\">";
        server.Page("/site/clean.html", clean);
        for (int page = 0; page < kPages; ++page)
            listed.push_back(server.Url("/site/p" + std::to_string(page) + ".html"));
        listed.push_back(server.Url("/site/clean.html"));
        listed.push_back(server.Url("/site/missing3.html"));
        listed.push_back(closedPortUrl);
        listed.push_back(server.Url("/site/p3.html"));
        listed.push_back(server.Url("/site/cut.html"));
    }

    std::string ListFile() const
    {
        std::string text;
        for (std::size_t i = 0; i < listed.size(); ++i)
            text += listed[i] + (i == 4 ? "\r\n\r\n" : "\r\n");
        return text;
    }
};

// The JSON must hold what docs/ tells its readers to expect, warnings too.
constexpr const char* kJsonSchemaCheck = R"(
import json, sys, jsonschema
schema = json.load(open(')" PARDOVANE_SOURCE_DIR R"(/docs/report.schema.json', encoding='utf-8'))
jsonschema.Draft202012Validator.check_schema(schema)
run = json.load(open(sys.argv[1], encoding='utf-8'))
for error in jsonschema.Draft202012Validator(schema).iter_errors(run):
    print(error.json_path, error.message)
links = [link for page in run['pages'] for link in page['links']]
print(run['version'], sorted({link['warning'] for link in links if 'warning' in link}))
print(sorted({link.get('skipped', 'judged') for link in links}))
)";

// One site, every format, at the default jobs and one request at a time.
TEST(CheckCommandFormats, EveryFormatAgreesOnEveryPageLinkAndCountAtAnyJobs)
{
    GeneratedSite site;
    TempDir dir;
    const std::string list = "--redirects warn --exclude 'pic[0-4]' "
        + ShellQuote(dir.Write("list.txt", site.ListFile()).string());
    std::map<std::string, test::CommandResult> runs;
    for (const char* format : {"text", "json", "junit", "markdown", "sarif", "github"}) {
        runs[format] = Check(std::string("--format=") + format + " " + list);
        const auto oneByOne = Check(std::string("-f ") + format + " -j 1 " + list);
        EXPECT_EQ(oneByOne.out, runs[format].out) << format;
        EXPECT_EQ(oneByOne.exitCode, 1) << format;
        EXPECT_EQ(runs[format].exitCode, 1) << format;
        EXPECT_EQ(runs[format].err, runs["text"].err) << format;
    }

    EXPECT_EQ(RunPython(kJsonSchemaCheck, runs["json"].out).out,
              "2 ['blocked by bot protection (HTTP 403)', 'blocked by bot protection (HTTP 999)', 'permanent "
              "redirect']\n['excluded', 'judged', 'scheme']\n");
    const auto jsonOutline = RunPython(kJsonOutline, runs["json"].out);
    const auto junitOutline = RunPython(kJunitOutline, runs["junit"].out);
    ASSERT_EQ(jsonOutline.exitCode, 0) << jsonOutline.err;
    ASSERT_EQ(junitOutline.exitCode, 0) << junitOutline.err;
    const std::string textOutline = TextOutline(runs["text"].out, runs["text"].err);
    EXPECT_EQ(jsonOutline.out, textOutline);
    EXPECT_EQ(junitOutline.out, textOutline);
    // The site has every kind of page and link, so the comparison means something.
    for (const char* seen : {"page\tOK\t", "page\tErr\t", "page\tunreachable\t", "bad\tmissing",
                             "bad\terr500.html", "bad\tgone.html", "bad\tloop.html", "bad\tfile:"})
        EXPECT_NE(textOutline.find(seen), std::string::npos) << seen << " in\n" << textOutline;
    EXPECT_NE(runs["text"].err.find(site.server.Url("/site/cut.html")), std::string::npos) << "a bad page";
}

TEST(CheckCommandFormats, JsonSaysWhyEachLinkAndPageWasBad)
{
    LocalServer closed;
    closed.Start();
    const std::string closedUrl = closed.Url("/c.html");
    closed.Stop();

    LocalServer server;
    server.Page("/r/page.html",
                "<a href=missing.html>a</a><a href=err.html>b</a>"
                "<a href=gone.html>c</a><a href=loop.html>d</a>"
                "<a href=file:///etc/hostname>e</a><a href="
                    + closedUrl
                    + ">f</a>"
                      "<a href=\"ctl\x01.html\">g</a><a href=ok.html>h</a>"
                      "<a href=moved.html>i</a><a href=missing.html>j</a>");
    server.Status("/r/missing.html", 404);
    server.Status("/r/err.html", 500);
    server.Redirect("/r/gone.html", "/r/missing.html", 301);
    server.Redirect("/r/loop.html", "/r/loop.html");
    server.Page("/r/ok.html", "ok");
    server.Redirect("/r/moved.html", "/r/ok.html");
    server.Start();
    TempDir dir;
    // The missing page was asked for already as a link; its reason is still known.
    const auto list = dir.Write("list.txt",
                                server.Url("/r/page.html") + "\n" + closedUrl + "\n"
                                    + server.Url("/r/missing.html") + "\n");

    const auto json = Check("-f json " + ShellQuote(list.string()));
    const auto parsed = RunPython(R"(
import json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    run = json.load(f)
def why(item):
    return '%s %s %s %s' % (item['good'], item['status'], item.get('failure'), item.get('reason'))
for page in run['pages']:
    print('page', why(page))
    for link in page['links']:
        print(' ', link['link'].replace('\x01', '^A'), why(link))
)",
                                  json.out);
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err;
    EXPECT_EQ(parsed.out,
              "page False 200 None None\n"
              "  missing.html False 404 None HTTP 404\n"
              "  err.html False 500 None HTTP 500\n"
              "  gone.html False 404 None HTTP 404\n"
              "  loop.html False 302 too many redirects too many redirects\n"
              "  file:///etc/hostname False None local file local file\n"
              "  " + closedUrl
                  + " False None connection refused connection refused\n"
                    "  ctl^A.html False None malformed URL malformed URL\n"
                    "  ok.html True 200 None None\n"
                    "  moved.html True 200 None None\n"
                    "  missing.html False 404 None HTTP 404\n"
                    "page False None connection refused connection refused\n"
                    "page False 404 None HTTP 404\n");
}

TEST(CheckCommandFormats, PasswordsAreSentButNeverWritten)
{
    LocalServer server;
    const std::string withPassword = "http://alice:S3cretPW@127.0.0.1:";
    server.routes().Get("/p", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("<a href=\"" + withPassword + std::to_string(server.port()) + "/gone\">x</a>",
                        "text/html");
    });
    server.Status("/gone", 404);
    server.Start();
    const std::string origin = withPassword + std::to_string(server.port());
    TempDir dir;
    const auto list = ShellQuote(dir.Write("list.txt", origin + "/p\n" + origin + "/gone\n").string());
    const std::string urls = origin + "/p " + origin + "/gone";
    for (const std::string& arguments :
         {list, "-f json " + list, "-f markdown " + list, "-f junit " + urls}) {
        const auto result = Check(arguments);
        // The user's name stays, so the report still names the URL.
        EXPECT_NE(result.out.find("alice"), std::string::npos) << arguments;
        EXPECT_NE(result.err.find("alice:***@"), std::string::npos) << arguments;
        EXPECT_EQ((result.out + result.err).find("S3cretPW"), std::string::npos) << arguments;
    }
    const auto sent = server.LastHeaders("/gone");
    EXPECT_EQ(sent.count("Authorization") ? sent.find("Authorization")->second : "",
              "Basic YWxpY2U6UzNjcmV0UFc=");
}

TEST(CheckCommandFormats, AUrlTooLongForARequestIsMalformedAndNeverSent)
{
    LocalServer server;
    server.Start();
    TempDir dir;
    const std::string url = server.Url("/") + std::string(std::size_t{1024} * 1024, 'a');
    const auto list = ShellQuote(dir.Write("list.txt", url + "\n").string());
    for (const char* jobs : {"-j1 ", ""}) {
        const auto page = RunPython("import json, sys\n"
                                    "page = json.load(open(sys.argv[1]))['pages'][0]\n"
                                    "print(page['failure'], 'too long' in page['detail'])\n",
                                    Check(std::string("-f json ") + jobs + list).out);
        EXPECT_EQ(page.out, "malformed URL True\n") << jobs;
    }
    EXPECT_EQ(server.TotalHits(), 0);
}

}  // namespace
}  // namespace pardovane
