/*
 * Implements BSTR strings, VARIANTs holding a string or a 32-bit integer, and one-dimensional
 * SAFEARRAYs, using malloc and new. A BSTR points just past a 32-bit byte count, and its
 * characters end in a zero unit. SysStringLen therefore reads the prefix instead of scanning, and
 * SysFreeString steps back over the prefix before freeing. VariantCopy relies on SysAllocStringLen
 * to give the destination its own string. SafeArrayDestroy refuses to run while SafeArrayLock
 * calls outnumber SafeArrayUnlock calls.
 */
#include "platform/base/OleAuto.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// A BSTR is preceded by its length in bytes (32 bits) and followed by a terminator.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// Keeps length * sizeof(char16_t) at most 0x7FFFFFE0, so the byte count fits the 32-bit prefix and
// the allocation size cannot wrap.
constexpr UINT kMaxLength = 0x3FFFFFF0u;

std::size_t Length(const char16_t* text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

BSTR SysAllocStringLen(const char16_t* text, UINT length) {
    if (length > kMaxLength) return nullptr;
    auto* block =
        static_cast<unsigned char*>(std::malloc(kPrefix + (std::size_t(length) + 1) * sizeof(char16_t)));
    if (!block) return nullptr;
    // The prefix stores bytes, not characters: for example, length 3 stores 6.
    const std::uint32_t bytes = length * sizeof(char16_t);
    std::memcpy(block, &bytes, kPrefix);
    auto* chars = reinterpret_cast<char16_t*>(block + kPrefix);
    // With null text the characters are zeroed, which gives length zero units that still keep
    // their length in the prefix.
    if (text)
        std::memcpy(chars, text, std::size_t(length) * sizeof(char16_t));
    else
        std::memset(chars, 0, std::size_t(length) * sizeof(char16_t));
    // The terminator is written past the copied units whatever text held there, so embedded zeros
    // are kept and the string is still terminated.
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const char16_t* text) {
    if (!text) return nullptr;
    const std::size_t n = Length(text);
    // Checked before narrowing to UINT, so an over-long text gives nullptr rather than a truncated
    // length.
    if (n > kMaxLength) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(n));
}

void SysFreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

UINT SysStringLen(BSTR text) {
    if (!text) return 0;
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - kPrefix, kPrefix);
    // Halves the byte count: a prefix of 10 gives 5 characters, and embedded zero units are
    // counted.
    return bytes / sizeof(char16_t);
}

void VariantInit(VARIANT* v) {
    if (!v) return;
    v->vt = VT_EMPTY;
    v->bstrVal = nullptr;
}

// Only VT_BSTR owns memory; any other tag is simply reset to VT_EMPTY.
HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src) {
    if (!dst || !src) return E_INVALIDARG;
    // Without this return, VariantClear would free src's string before it is copied.
    if (dst == src) return S_OK;
    // dst is cleared first, so after E_OUTOFMEMORY or DISP_E_TYPEMISMATCH it is left VT_EMPTY.
    VariantClear(dst);
    if (src->vt == VT_BSTR) {
        BSTR copy = nullptr;
        if (src->bstrVal) {
            // Copies by prefix length rather than up to the first zero, so embedded zero units
            // survive.
            copy = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (!copy) return E_OUTOFMEMORY;
        }
        dst->vt = VT_BSTR;
        dst->bstrVal = copy;
        return S_OK;
    }
    if (src->vt == VT_I4) {
        dst->vt = VT_I4;
        dst->lVal = src->lVal;
        return S_OK;
    }
    if (src->vt == VT_EMPTY) return S_OK;
    return DISP_E_TYPEMISMATCH;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
    // The count cap keeps count * 4 bytes at or below 0x40000000.
    if (vt != VT_I4 || count > 0x10000000u) return nullptr;
    auto* array = new (std::nothrow) SAFEARRAY;
    if (!array) return nullptr;
    array->cDims = 1;
    array->cbElements = sizeof(std::int32_t);
    array->rgsabound[0].cElements = count;
    array->rgsabound[0].lLbound = lowerBound;
    // At least one element is allocated, so a zero-count array still gets a non-null pvData and
    // passes the check below.
    array->pvData = std::calloc(count ? count : 1, sizeof(std::int32_t));
    if (!array->pvData) {
        delete array;
        return nullptr;
    }
    return array;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
    if (!array) return E_INVALIDARG;
    if (array->cLocks >= 0xFFFFu) return E_UNEXPECTED;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
    if (!array) return E_INVALIDARG;
    if (array->cLocks == 0) return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array) return S_OK;
    // Destroying while locked leaves the array and its data untouched.
    if (array->cLocks) return DISP_E_ARRAYISLOCKED;
    std::free(array->pvData);
    delete array;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) {
    return array ? array->cDims : 0;
}
UINT SafeArrayGetElemsize(SAFEARRAY* array) {
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound) return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
    *bound = array->rgsabound[array->cDims - dim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(const SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound) return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dim];
    *bound =
        static_cast<LONG>(static_cast<std::int64_t>(b.lLbound) + static_cast<std::int64_t>(b.cElements) - 1);
    return S_OK;
}
