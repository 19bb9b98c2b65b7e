#include "engine/http/request_url.h"
#include "engine/page/url_password.h"

#include <gtest/gtest.h>

namespace pardovane {
namespace {

std::string Wire(std::u16string_view url)
{
    auto result = RequestUrlFor(url);
    return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "<refused>";
}

HttpFailure Refusal(std::u16string_view url)
{
    auto result = RequestUrlFor(url);
    return std::holds_alternative<HttpFailure>(result) ? std::get<HttpFailure>(result) : HttpFailure::None;
}

TEST(RequestUrlFor, OnlyHttpAndHttpsInAnyCase)
{
    EXPECT_EQ(Wire(u"HTTP://Example.com/A"), "HTTP://Example.com/A");
    EXPECT_EQ(Wire(u"hTtPs://example.com"), "hTtPs://example.com");
    for (std::u16string_view refused :
         {u"javascript:void(0)", u"ftp://example.com/", u"tel:123", u"a:b", u"example.com/page", u"",
          u"http:/one-slash", u"mailto:x@example.com"}) {
        EXPECT_EQ(Refusal(refused), HttpFailure::RefusedScheme)
            << std::string(refused.begin(), refused.end());
    }
    EXPECT_EQ(Refusal(u"FILE:///etc/passwd"), HttpFailure::LocalFile);
}

TEST(RequestUrlFor, ControlCharactersAndMissingHostAreRefused)
{
    EXPECT_EQ(Refusal(u"http://example.com/a\r\nb"), HttpFailure::MalformedUrl);
    EXPECT_EQ(Refusal(u"http://example.com/a\tb"), HttpFailure::MalformedUrl);
    EXPECT_EQ(Refusal(u"http://example.com/a\u007Fb"), HttpFailure::MalformedUrl);
    EXPECT_EQ(Refusal(std::u16string(u"http://example.com/\0", 20)), HttpFailure::MalformedUrl);
    EXPECT_EQ(Refusal(u"http:///path"), HttpFailure::MalformedUrl);
}

TEST(RequestUrlFor, WhatRfc3986NeverAllowsRawIsPercentEncodedOnce)
{
    EXPECT_EQ(Wire(u"http://h/\u65E5 x?q=\u3042#\u672C"), "http://h/%E6%97%A5%20x?q=%E3%81%82#%E6%9C%AC");
    EXPECT_EQ(Wire(u"http://h/\"<>\\^`{|}?a=[]&b=~!$'()*+,;:@"),
              "http://h/%22%3C%3E%5C%5E%60%7B%7C%7D?a=[]&b=~!$'()*+,;:@");
    EXPECT_EQ(Wire(u"http://h/%E6%97%A5%20"), "http://h/%E6%97%A5%20");
    EXPECT_EQ(Wire(u"http://h/\U0001F600"), "http://h/%F0%9F%98%80");
}

TEST(RequestUrlFor, HostGoesOutInItsAsciiForm)
{
    EXPECT_EQ(Wire(u"http://\u65E5\u672C.example/\u65E5"), "http://xn--wgv71a.example/%E6%97%A5");
    EXPECT_EQ(Wire(u"https://user@\u30C6\u30B9\u30C8.example:8080/"),
              "https://user@xn--zckzah.example:8080/");
    // The user information ends at the last "@".
    EXPECT_EQ(Wire(u"https://u:p@ss@\u30C6\u30B9\u30C8.example:8080/"),
              "https://u:p@ss@xn--zckzah.example:8080/");
    EXPECT_EQ(Wire(u"http://xn--wgv71a.example/"), "http://xn--wgv71a.example/");
    EXPECT_EQ(Wire(u"http://[::1]:80/\u65E5"), "http://[::1]:80/%E6%97%A5");
    EXPECT_EQ(Wire(u"http://\u30C6\u30B9\u30C8\u3002example/"), "http://xn--zckzah.example/");
    EXPECT_EQ(Refusal(u"http://\uFFFD.example/"), HttpFailure::MalformedUrl);
    // Full-width "/" and "@" map to ASCII ones that would move the host's end.
    EXPECT_EQ(Refusal(u"http://a\uFF0Fb.example/"), HttpFailure::MalformedUrl);
    EXPECT_EQ(Refusal(u"http://x\uFF20evil.example/"), HttpFailure::MalformedUrl);
}

TEST(WithoutPasswords, OnlyThePasswordOfAUrlIsHidden)
{
    const std::pair<std::u16string_view, std::u16string_view> kCases[] = {
        {u"http://alice:S3cretPW@host/p", u"http://alice:***@host/p"},
        {u"//alice:pw@host", u"//alice:***@host"},
        {u"HTTP:\\\\alice:pw@host\\x", u"HTTP:\\\\alice:***@host\\x"},
        {u"http://a:b@c@host/", u"http://a:***@host/"},  // the last "@" ends it
        {u"\"http://a:b@h\" then http://c:d@h?q", u"\"http://a:***@h\" then http://c:***@h?q"},
        {u"https://alice@host/", u"https://alice@host/"},
        {u"http://alice:@host/", u"http://alice:@host/"},
        {u"http://host:8080/a:b@c", u"http://host:8080/a:b@c"},
        {u"dir//a:b@c", u"dir//a:b@c"},  // a path, not an authority
    };
    for (const auto& [text, shown] : kCases)
        EXPECT_EQ(WithoutPasswords(text), shown);
}

}  // namespace
}  // namespace pardovane
