/*
 * Implements the portable half of the COM layer: a malloc-backed task allocator, length-prefixed
 * BSTRs, VARIANT lifetime and conversion, and UTF-8/UTF-16 transcoding. SysAllocStringLen,
 * SysFreeString and SysStringLen all rely on a four-byte byte count stored just before the pointer
 * a BSTR hands out. VariantClear, VariantCopy and VariantChangeType release what a VARIANT owns,
 * which is a BSTR or one interface reference, before overwriting it. The copy and conversion build
 * their result in a local first, so a failure leaves the destination as it was. VariantChangeType
 * reads every source through a double, so every conversion it makes is numeric.
 */
#include "ComLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

bool isServerUnavailable(HRESULT hr)
{
    switch (hr) {
    case RPC_E_DISCONNECTED:
    case RPC_E_SERVER_DIED:
    case RPC_E_SERVER_DIED_DNE:
    case CO_E_OBJNOTCONNECTED:
    case HRESULT_RPC_S_SERVER_UNAVAILABLE:
    case HRESULT_RPC_S_CALL_FAILED:
        return true;
    default:
        return false;
    }
}

void *CoTaskMemAlloc(std::size_t size)
{
    // A zero-byte request is raised to one byte, so the call still returns a pointer CoTaskMemFree
    // can free where malloc(0) may give null.
    return std::malloc(size == 0 ? 1 : size);
}

void CoTaskMemFree(void *block)
{
    std::free(block);
}

std::size_t wideLength(const WCHAR *text)
{
    if (!text)
        return 0;
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

BSTR SysAllocStringLen(const OLECHAR *text, std::uint32_t length)
{
    // This bound keeps 4 + bytes + 2 from wrapping in 32-bit arithmetic: the largest allowed
    // length, 2147483644, gives 4294967288 bytes, plus 6 makes 4294967294.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 6) / 2)
        return nullptr;
    const std::uint32_t bytes = length * 2;
    // The block holds the four-byte byte count, then the characters, then a two-byte terminator;
    // for length 3 that is 4 + 6 + 2 = 12 bytes, with the prefix holding 6.
    auto *block = static_cast<unsigned char *>(std::malloc(4 + bytes + 2));
    if (!block)
        return nullptr;
    std::memcpy(block, &bytes, 4);
    auto *chars = reinterpret_cast<OLECHAR *>(block + 4);
    // text must hold at least length units; a null text gives length zero-valued units instead.
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR *text)
{
    if (!text)
        return nullptr;
    return SysAllocStringLen(text, static_cast<std::uint32_t>(wideLength(text)));
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char *>(text) - 4);
}

std::uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char *>(text) - 4, 4);
    return bytes / 2;
}

void VariantInit(VARIANT *value)
{
    if (!value)
        return;
    std::memset(value, 0, sizeof(VARIANT));
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT *value)
{
    if (!value)
        return E_INVALIDARG;
    if (value->vt == VT_BSTR)
        SysFreeString(value->bstrVal);
    else if (value->vt == VT_UNKNOWN && value->punkVal)
        value->punkVal->Release();
    VariantInit(value);
    return S_OK;
}

HRESULT VariantCopy(VARIANT *destination, const VARIANT *source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    // Without this early return, clearing destination would free the very string or reference
    // being copied.
    if (destination == source)
        return S_OK;
    // The copy is finished before destination is cleared, so E_OUTOFMEMORY or a mismatch leaves
    // destination untouched; destination must already hold a valid VARIANT, because it is cleared
    // afterwards.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if (source->vt == VT_UNKNOWN && source->punkVal) {
        source->punkVal->AddRef();
    } else if ((source->vt & (VT_ARRAY | VT_BYREF)) != 0) {
        return DISP_E_TYPEMISMATCH;
    }
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

namespace
{

// Reads any scalar as a double: VT_EMPTY is 0, true is -1 to match VARIANT_TRUE, and VT_DATE is
// its stored double. VT_NULL, VT_BSTR, VT_CY and VT_ERROR give false, and 64-bit integers beyond
// 2^53 lose precision.
bool numberOf(const VARIANT &v, double *number)
{
    switch (v.vt) {
    case VT_EMPTY:
        *number = 0;
        return true;
    case VT_I1:
        *number = v.cVal;
        return true;
    case VT_UI1:
        *number = v.bVal;
        return true;
    case VT_I2:
        *number = v.iVal;
        return true;
    case VT_UI2:
        *number = v.uiVal;
        return true;
    case VT_I4:
    case VT_INT:
        *number = v.lVal;
        return true;
    case VT_UI4:
    case VT_UINT:
        *number = v.ulVal;
        return true;
    case VT_I8:
        *number = static_cast<double>(v.llVal);
        return true;
    case VT_UI8:
        *number = static_cast<double>(v.ullVal);
        return true;
    case VT_R4:
        *number = v.fltVal;
        return true;
    case VT_R8:
    case VT_DATE:
        *number = v.dblVal;
        return true;
    case VT_BOOL:
        *number = v.boolVal ? -1 : 0;
        return true;
    default:
        return false;
    }
}

// For float, lowest() is the negative of max(); NaN fails both comparisons, so it never fits.
template <typename T> bool fits(double x)
{
    return x >= static_cast<double>(std::numeric_limits<T>::lowest())
        && x <= static_cast<double>(std::numeric_limits<T>::max());
}

} // namespace

HRESULT VariantChangeType(VARIANT *destination, const VARIANT *source, WORD, VARTYPE type)
{
    if (!destination || !source)
        return E_INVALIDARG;
    // A VT_EMPTY target copies the source as it is rather than emptying it; the flags argument is
    // never read.
    if (type == source->vt || type == VT_EMPTY)
        return VariantCopy(destination, source);
    double x = 0;
    // A string source isn't parsed, so converting VT_BSTR to a number gives a type mismatch.
    if (!numberOf(*source, &x))
        return DISP_E_TYPEMISMATCH;
    VARIANT result;
    VariantInit(&result);
    result.vt = type;
    // Integers are rounded half to even, as the platform converts.
    const double r = std::nearbyint(x);
    // Integer targets test the rounded r: 2.5 becomes 2 and 3.5 becomes 4, while 127.6 rounds to
    // 128, which overflows VT_I1 but fits VT_UI1.
    switch (type) {
    case VT_I1:
        if (!fits<std::int8_t>(r))
            return DISP_E_OVERFLOW;
        result.cVal = static_cast<std::int8_t>(r);
        break;
    case VT_UI1:
        if (!fits<std::uint8_t>(r))
            return DISP_E_OVERFLOW;
        result.bVal = static_cast<BYTE>(r);
        break;
    case VT_I2:
        if (!fits<std::int16_t>(r))
            return DISP_E_OVERFLOW;
        result.iVal = static_cast<std::int16_t>(r);
        break;
    case VT_UI2:
        if (!fits<std::uint16_t>(r))
            return DISP_E_OVERFLOW;
        result.uiVal = static_cast<WORD>(r);
        break;
    case VT_I4:
    case VT_INT:
        if (!fits<std::int32_t>(r))
            return DISP_E_OVERFLOW;
        result.lVal = static_cast<LONG>(r);
        break;
    case VT_UI4:
    case VT_UINT:
        if (!fits<std::uint32_t>(r))
            return DISP_E_OVERFLOW;
        result.ulVal = static_cast<ULONG>(r);
        break;
    case VT_I8:
        if (!fits<std::int64_t>(r))
            return DISP_E_OVERFLOW;
        result.llVal = static_cast<std::int64_t>(r);
        break;
    case VT_UI8:
        if (!fits<std::uint64_t>(r))
            return DISP_E_OVERFLOW;
        result.ullVal = static_cast<std::uint64_t>(r);
        break;
    case VT_R4:
        // VT_R4 takes x unrounded; only finite values beyond float range overflow (3.4e39 does),
        // while infinities and NaN pass through.
        if (std::isfinite(x) && !fits<float>(x))
            return DISP_E_OVERFLOW;
        result.fltVal = static_cast<float>(x);
        break;
    case VT_R8:
    case VT_DATE:
        result.dblVal = x;
        break;
    case VT_BOOL:
        result.boolVal = x != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR: {
        char text[64];
        // Up to 15 significant digits: 0.1 gives "0.1", 1e20 gives "1e+20", and a true boolean
        // gives "-1".
        std::snprintf(text, sizeof text, "%.15g", x);
        const std::u16string wide = wideFromUtf8(text);
        result.bstrVal = SysAllocString(wide.c_str());
        if (!result.bstrVal)
            return E_OUTOFMEMORY;
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    VariantClear(destination);
    *destination = result;
    return S_OK;
}

// Decodes by lead byte without checking continuation bytes. A stray continuation byte, a byte from
// 0xF8 up, or a lead byte whose sequence would run past the end becomes U+FFFD and consumes one
// byte. The reserve is enough because no sequence yields more UTF-16 units than it has bytes.
std::u16string wideFromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        } else if ((c >> 4) == 0xE && i + 2 < text.size()) {
            code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6)
                | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < text.size()) {
            code = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12)
                | ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6)
                | (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            length = 4;
        }
        // Code points above the basic plane become a surrogate pair: U+1F600 less 0x10000 is
        // 0xF600, which gives 0xD83D and then 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

std::string utf8FromWide(const WCHAR *text)
{
    std::string out;
    if (!text)
        return out;
    for (std::size_t i = 0; text[i] != 0; ++i) {
        char32_t code = text[i];
        // A high surrogate joins only a following low one. Reading text[i + 1] stays in bounds,
        // because text[i] is nonzero and so the terminator comes at i + 1 at the latest. A lone
        // surrogate is encoded as a three-byte sequence of its own.
        if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

LPWSTR taskWideString(std::u16string_view text)
{
    auto *copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.data(), text.size() * sizeof(WCHAR));
    copy[text.size()] = 0;
    return copy;
}
