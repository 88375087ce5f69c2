/*
 * Checks the COM compatibility layer against what COM code expects of it: length-carrying BSTRs
 * that accept null, VariantCopy making a separate copy of strings, VariantChangeType converting
 * numbers with overflow reported, UTF-8 to wide strings and back, and which HRESULTs mark an
 * unreachable server.
 */
#include "ComLayer.h"

#include <gtest/gtest.h>

TEST(ComLayer, bstrCarriesItsLengthAndFreesNull)
{
    BSTR text = SysAllocString(u"Density");
    ASSERT_NE(nullptr, text);
    // The length counts the seven UTF-16 units without the terminator, while the terminator is
    // still stored after them.
    EXPECT_EQ(7u, SysStringLen(text));
    EXPECT_EQ(u'\0', text[7]);
    SysFreeString(text);
    // Null is a valid BSTR: freeing it does nothing, allocating from null gives null, and its
    // length is 0.
    SysFreeString(nullptr);
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
    EXPECT_EQ(0u, SysStringLen(nullptr));
}

TEST(ComLayer, variantCopyDuplicatesStrings)
{
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"RGB464");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(S_OK, VariantCopy(&copy, &source));
    // Different pointers show the string was duplicated, so clearing both variants frees two
    // separate strings.
    EXPECT_NE(source.bstrVal, copy.bstrVal);
    EXPECT_EQ(std::u16string(u"RGB464"), std::u16string(copy.bstrVal));
    VariantClear(&source);
    VariantClear(&copy);
    EXPECT_EQ(VT_EMPTY, copy.vt);
}

TEST(ComLayer, variantChangeTypeConvertsNumbers)
{
    struct Case {
        double value;
        VARTYPE type;
        HRESULT result;
        double expected;
    };
    const Case cases[] = {
        { 1.45, VT_R4, S_OK, 1.45f },
        { 2.5, VT_I4, S_OK, 2 },
        { -12, VT_I2, S_OK, -12 },
        { 300, VT_UI1, DISP_E_OVERFLOW, 0 },
        { 65280, VT_UI4, S_OK, 65280 },
        { 1, VT_BOOL, S_OK, -1 },
    };
    for (const Case &c : cases) {
        VARIANT in;
        VariantInit(&in);
        in.vt = VT_R8;
        in.dblVal = c.value;
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(c.result, VariantChangeType(&out, &in, 0, c.type)) << c.value;
        if (c.result == S_OK) {
            VARIANT back;
            VariantInit(&back);
            ASSERT_EQ(S_OK, VariantChangeType(&back, &out, 0, VT_R8));
            EXPECT_DOUBLE_EQ(c.expected, back.dblVal);
        }
        VariantClear(&out);
    }
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_R8;
    in.dblVal = 1.45;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(S_OK, VariantChangeType(&out, &in, 0, VT_BSTR));
    // The string form is the short "1.45", not a longer expansion of the stored double.
    EXPECT_EQ("1.45", utf8FromWide(out.bstrVal));
    VariantClear(&out);
}

TEST(ComLayer, wideStringsRoundTrip)
{
    const std::string text = "Dichte \xC3\xA4 \xF0\x9F\x98\x80";
    // The escaped non-ASCII UTF-8 bytes must come back unchanged after conversion to wide and
    // back.
    EXPECT_EQ(text, utf8FromWide(wideFromUtf8(text).c_str()));
    LPWSTR copy = taskWideString(u"Ink.Ink101");
    EXPECT_EQ("Ink.Ink101", utf8FromWide(copy));
    CoTaskMemFree(copy);
}

TEST(ComLayer, serverUnavailableClass)
{
    // Both the RPC server-unavailable code and a disconnection count as an unreachable server; a
    // plain failure or success does not.
    EXPECT_TRUE(isServerUnavailable(HRESULT_RPC_S_SERVER_UNAVAILABLE));
    EXPECT_TRUE(isServerUnavailable(RPC_E_DISCONNECTED));
    EXPECT_FALSE(isServerUnavailable(E_FAIL));
    EXPECT_FALSE(isServerUnavailable(S_OK));
}
