// The C++ interface declarations hold to the IDL: interface ids, base, method
// order (vtable slots) and argument counts.
#include "OpcDa.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace
{

// One method as the IDL declares it; arguments stays 0 for an empty or void parameter list.
struct IdlMethod {
    std::string name;
    std::size_t arguments = 0;
};
// One interface as the IDL declares it; uuid and base stay empty when the attributes have no uuid
// or the interface has no ": Base" clause.
struct IdlInterface {
    std::string uuid;
    std::string base;
    std::vector<IdlMethod> methods;
};

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Finds each attributed interface block in the IDL text and collects its uuid, base and methods in
// declaration order, which is the vtable order the test compares against. The result is keyed by
// interface name, so a later block with the same name replaces an earlier one.
std::map<std::string, IdlInterface> parseIdl(std::string text)
{
    // Line comments go first so that commented-out methods or braces cannot match the patterns
    // below.
    text = std::regex_replace(text, std::regex(R"(//[^\n]*)"), "");
    std::map<std::string, IdlInterface> interfaces;
    // The groups are the attribute list, the interface name, and the base, which is optional. An
    // interface with no base gets an empty base string.
    const std::regex interfacePattern(R"(\[([^\]]*)\]\s*interface\s+(\w+)\s*(?::\s*(\w+))?\s*\{)");
    const std::regex uuidPattern(R"(uuid\(([0-9A-Fa-f-]+)\))");
    const std::regex methodPattern(R"((?:HRESULT|ULONG)\s+(\w+)\s*\(([^;]*)\)\s*;)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), interfacePattern);
         it != std::sregex_iterator(); ++it) {
        IdlInterface declared;
        std::smatch uuid;
        const std::string attributes = (*it)[1];
        // Only the attribute block just before the interface is searched, so a uuid elsewhere in
        // the file cannot be picked up.
        if (std::regex_search(attributes, uuid, uuidPattern))
            declared.uuid = uuid[1];
        declared.base = (*it)[3];
        // The body runs to the closing brace at the start of a line.
        const std::size_t begin = static_cast<std::size_t>(it->position() + it->length());
        // If no such brace exists, end is npos, and substr then takes the rest of the text as the
        // body.
        const std::size_t end = text.find("\n}", begin);
        std::string body = text.substr(begin, end - begin);
        // Typedefs with braced bodies inside an interface could hold text that looks like a
        // method, so they are removed before methods are matched.
        body = std::regex_replace(body, std::regex(R"(typedef[^;]*\}[^;]*;)"), "");
        for (auto m = std::sregex_iterator(body.begin(), body.end(), methodPattern);
             m != std::sregex_iterator(); ++m) {
            IdlMethod method;
            method.name = (*m)[1];
            // Parameter attributes such as [in] or [out, size_is(n)] are removed because their
            // commas would inflate the count. For example, "[in] REFIID riid, [out] void **ppv"
            // becomes " REFIID riid,  void **ppv" and counts 2.
            std::string arguments = std::regex_replace(std::string((*m)[2]), std::regex(R"(\[[^\]]*\])"), "");
            arguments = std::regex_replace(arguments, std::regex(R"(\s+)"), " ");
            // An all-space list and a lone void both mean no parameters. After whitespace
            // collapsing, void can appear with or without surrounding spaces, so both forms are
            // checked.
            if (arguments.find_first_not_of(' ') != std::string::npos && arguments != " void "
                && arguments != "void")
                method.arguments
                    = static_cast<std::size_t>(std::count(arguments.begin(), arguments.end(), ',')) + 1;
            declared.methods.push_back(method);
        }
        // Interfaces without methods are still recorded, so they take part in the size comparison
        // in the test.
        interfaces[(*it)[2]] = declared;
    }
    return interfaces;
}

// Formats the GUID in the 8-4-4-4-12 layout with upper-case hex digits. This makes it comparable
// with the IDL uuid after upper(), whichever case the IDL uses.
std::string guidText(const GUID &g)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, g.Data2,
        g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
        g.Data4[7]);
    return text;
}

// Casting to unsigned char before toupper avoids passing a negative value for bytes above 127.
std::string upper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The vtable slot of a virtual member function (Itanium C++ ABI: the pointer
// holds 1 + the byte offset in the vtable).
template <typename F> long slotOf(F function)
{
    // This mirrors the two-word layout of an Itanium pointer to member function: the code word,
    // and the this-adjustment, which is ignored here.
    struct {
        std::uintptr_t pointer;
        std::ptrdiff_t adjustment;
    } raw;
    // Fails to compile if the member pointer is not two words, for example under a different ABI,
    // rather than reading the wrong bytes.
    static_assert(sizeof(F) == sizeof(raw));
    std::memcpy(&raw, &function, sizeof raw);
    // An even code word is a plain function address, which means a non-virtual function, so no
    // slot can be given.
    if ((raw.pointer & 1) == 0)
        return -1;
    // On a 64-bit target, a method at byte offset 24 is stored as 25, and (25 - 1) / 8 gives slot
    // 3.
    return static_cast<long>((raw.pointer - 1) / sizeof(void *));
}

// Counts the parameters from the member pointer's type alone. For example,
// &IUnknown::QueryInterface has two parameters.
template <typename C, typename R, typename... A> constexpr std::size_t arityOf(R (C::*)(A...))
{
    return sizeof...(A);
}

// One method as the C++ interface exposes it; slot is -1 for a non-virtual method.
struct DeclaredMethod {
    std::string name;
    long slot;
    std::size_t arguments;
};
// One C++ interface; base must be another key of declaredInterfaces(), because the test looks up
// its method count there.
struct DeclaredInterface {
    IID iid;
    std::string base;
    std::vector<DeclaredMethod> methods;
};

// Stringizes the method name so that it can be compared with the IDL name, and takes the slot and
// arity from the same member pointer.
#define METHOD(I, M)                                                                                         \
    DeclaredMethod                                                                                           \
    {                                                                                                        \
#M, slotOf(&I::M), arityOf(&I::M)                                                                    \
    }

// Lists each interface's methods in the order the IDL gives them. Each entry's base names a key of
// this map, and here every base is IUnknown, whose own three methods start at slot 0.
std::map<std::string, DeclaredInterface> declaredInterfaces()
{
    std::map<std::string, DeclaredInterface> d;
    d["IUnknown"] = { IID_IUnknown, "",
        { METHOD(IUnknown, QueryInterface), METHOD(IUnknown, AddRef), METHOD(IUnknown, Release) } };
    d["IEnumString"] = { IID_IEnumString, "IUnknown",
        { METHOD(IEnumString, Next), METHOD(IEnumString, Skip), METHOD(IEnumString, Reset),
            METHOD(IEnumString, Clone) } };
    d["IEnumConnections"] = { IID_IEnumConnections, "IUnknown",
        { METHOD(IEnumConnections, Next), METHOD(IEnumConnections, Skip), METHOD(IEnumConnections, Reset),
            METHOD(IEnumConnections, Clone) } };
    d["IConnectionPoint"] = { IID_IConnectionPoint, "IUnknown",
        { METHOD(IConnectionPoint, GetConnectionInterface),
            METHOD(IConnectionPoint, GetConnectionPointContainer), METHOD(IConnectionPoint, Advise),
            METHOD(IConnectionPoint, Unadvise), METHOD(IConnectionPoint, EnumConnections) } };
    d["IEnumConnectionPoints"] = { IID_IEnumConnectionPoints, "IUnknown",
        { METHOD(IEnumConnectionPoints, Next), METHOD(IEnumConnectionPoints, Skip),
            METHOD(IEnumConnectionPoints, Reset), METHOD(IEnumConnectionPoints, Clone) } };
    d["IConnectionPointContainer"] = { IID_IConnectionPointContainer, "IUnknown",
        { METHOD(IConnectionPointContainer, EnumConnectionPoints),
            METHOD(IConnectionPointContainer, FindConnectionPoint) } };
    d["IOPCServer"] = { IID_IOPCServer, "IUnknown",
        { METHOD(IOPCServer, AddGroup), METHOD(IOPCServer, GetErrorString),
            METHOD(IOPCServer, GetGroupByName), METHOD(IOPCServer, GetStatus),
            METHOD(IOPCServer, RemoveGroup), METHOD(IOPCServer, CreateGroupEnumerator) } };
    d["IOPCServerPublicGroups"] = { IID_IOPCServerPublicGroups, "IUnknown",
        { METHOD(IOPCServerPublicGroups, GetPublicGroupByName),
            METHOD(IOPCServerPublicGroups, RemovePublicGroup) } };
    d["IOPCBrowseServerAddressSpace"] = { IID_IOPCBrowseServerAddressSpace, "IUnknown",
        { METHOD(IOPCBrowseServerAddressSpace, QueryOrganization),
            METHOD(IOPCBrowseServerAddressSpace, ChangeBrowsePosition),
            METHOD(IOPCBrowseServerAddressSpace, BrowseOPCItemIDs),
            METHOD(IOPCBrowseServerAddressSpace, GetItemID),
            METHOD(IOPCBrowseServerAddressSpace, BrowseAccessPaths) } };
    d["IOPCGroupStateMgt"] = { IID_IOPCGroupStateMgt, "IUnknown",
        { METHOD(IOPCGroupStateMgt, GetState), METHOD(IOPCGroupStateMgt, SetState),
            METHOD(IOPCGroupStateMgt, SetName), METHOD(IOPCGroupStateMgt, CloneGroup) } };
    d["IOPCPublicGroupStateMgt"] = { IID_IOPCPublicGroupStateMgt, "IUnknown",
        { METHOD(IOPCPublicGroupStateMgt, GetState), METHOD(IOPCPublicGroupStateMgt, MoveToPublic) } };
    d["IOPCSyncIO"] = { IID_IOPCSyncIO, "IUnknown", { METHOD(IOPCSyncIO, Read), METHOD(IOPCSyncIO, Write) } };
    d["IOPCItemMgt"] = { IID_IOPCItemMgt, "IUnknown",
        { METHOD(IOPCItemMgt, AddItems), METHOD(IOPCItemMgt, ValidateItems), METHOD(IOPCItemMgt, RemoveItems),
            METHOD(IOPCItemMgt, SetActiveState), METHOD(IOPCItemMgt, SetClientHandles),
            METHOD(IOPCItemMgt, SetDatatypes), METHOD(IOPCItemMgt, CreateEnumerator) } };
    d["IEnumOPCItemAttributes"] = { IID_IEnumOPCItemAttributes, "IUnknown",
        { METHOD(IEnumOPCItemAttributes, Next), METHOD(IEnumOPCItemAttributes, Skip),
            METHOD(IEnumOPCItemAttributes, Reset), METHOD(IEnumOPCItemAttributes, Clone) } };
    d["IOPCDataCallback"] = { IID_IOPCDataCallback, "IUnknown",
        { METHOD(IOPCDataCallback, OnDataChange), METHOD(IOPCDataCallback, OnReadComplete),
            METHOD(IOPCDataCallback, OnWriteComplete), METHOD(IOPCDataCallback, OnCancelComplete) } };
    d["IOPCAsyncIO2"] = { IID_IOPCAsyncIO2, "IUnknown",
        { METHOD(IOPCAsyncIO2, Read), METHOD(IOPCAsyncIO2, Write), METHOD(IOPCAsyncIO2, Refresh2),
            METHOD(IOPCAsyncIO2, Cancel2), METHOD(IOPCAsyncIO2, SetEnable),
            METHOD(IOPCAsyncIO2, GetEnable) } };
    d["IOPCItemProperties"] = { IID_IOPCItemProperties, "IUnknown",
        { METHOD(IOPCItemProperties, QueryAvailableProperties), METHOD(IOPCItemProperties, GetItemProperties),
            METHOD(IOPCItemProperties, LookupItemIDs) } };
    d["IOPCShutdown"] = { IID_IOPCShutdown, "IUnknown", { METHOD(IOPCShutdown, ShutdownRequest) } };
    d["IOPCCommon"] = { IID_IOPCCommon, "IUnknown",
        { METHOD(IOPCCommon, SetLocaleID), METHOD(IOPCCommon, GetLocaleID),
            METHOD(IOPCCommon, QueryAvailableLocaleIDs), METHOD(IOPCCommon, GetErrorString),
            METHOD(IOPCCommon, SetClientName) } };
    return d;
}

} // namespace

TEST(InterfaceDeclarations, matchTheIdlSlotForSlot)
{
    // The OPC interfaces are merged over the COM core ones, so on a name clash the opcda.idl
    // declaration wins.
    auto idl = parseIdl(readFile(std::string(TINTOR_OPC_IDL_DIR) + "/comcore.idl"));
    for (auto &[name, declared] : parseIdl(readFile(std::string(TINTOR_OPC_IDL_DIR) + "/opcda.idl")))
        idl[name] = declared;
    const auto declared = declaredInterfaces();
    // Matching sizes plus the per-name lookup below mean that every IDL interface has a C++ entry.
    // C++ entries missing from the IDL are caught by the size difference.
    ASSERT_EQ(declared.size(), idl.size()) << "every IDL interface has a C++ declaration";

    for (const auto &[name, fromIdl] : idl) {
        SCOPED_TRACE(name);
        auto found = declared.find(name);
        ASSERT_NE(found, declared.end());
        const DeclaredInterface &cpp = found->second;
        EXPECT_EQ(upper(fromIdl.uuid), guidText(cpp.iid));
        EXPECT_EQ(fromIdl.base, cpp.base);
        // The first own method follows the base's methods. For example, IEnumString's Next must be
        // at slot 3, after the three IUnknown methods.
        const long firstSlot = cpp.base.empty() ? 0 : static_cast<long>(declared.at(cpp.base).methods.size());
        ASSERT_EQ(fromIdl.methods.size(), cpp.methods.size());
        for (std::size_t i = 0; i < cpp.methods.size(); ++i) {
            SCOPED_TRACE(cpp.methods[i].name);
            EXPECT_EQ(fromIdl.methods[i].name, cpp.methods[i].name);
            // Slots are compared one by one, so a reordered or missing virtual in the C++ class
            // shifts every later method and fails here.
            EXPECT_EQ(firstSlot + static_cast<long>(i), cpp.methods[i].slot);
            EXPECT_EQ(fromIdl.methods[i].arguments, cpp.methods[i].arguments);
        }
    }
}

TEST(InterfaceDeclarations, errorCodesMatchTheIdl)
{
    const std::string text = readFile(std::string(TINTOR_OPC_IDL_DIR) + "/opcda.idl");
    // Each named code is matched against its definition in opcda.idl by exact text.
    const std::map<std::string, HRESULT> codes {
        { "OPC_E_INVALIDHANDLE", OPC_E_INVALIDHANDLE },
        { "OPC_E_BADTYPE", OPC_E_BADTYPE },
        { "OPC_E_PUBLIC", OPC_E_PUBLIC },
        { "OPC_E_BADRIGHTS", OPC_E_BADRIGHTS },
        { "OPC_E_UNKNOWNITEMID", OPC_E_UNKNOWNITEMID },
        { "OPC_E_INVALIDITEMID", OPC_E_INVALIDITEMID },
        { "OPC_E_INVALIDFILTER", OPC_E_INVALIDFILTER },
        { "OPC_E_UNKNOWNPATH", OPC_E_UNKNOWNPATH },
        { "OPC_E_RANGE", OPC_E_RANGE },
        { "OPC_E_DUPLICATENAME", OPC_E_DUPLICATENAME },
        { "OPC_S_UNSUPPORTEDRATE", OPC_S_UNSUPPORTEDRATE },
        { "OPC_S_CLAMP", OPC_S_CLAMP },
        { "OPC_S_INUSE", OPC_S_INUSE },
        { "OPC_E_INVALIDCONFIG", OPC_E_INVALIDCONFIG },
        { "OPC_E_NOTFOUND", OPC_E_NOTFOUND },
        { "OPC_E_INVALID_PID", OPC_E_INVALID_PID },
    };
    for (const auto &[name, code] : codes) {
        std::smatch match;
        // The name is inserted into the pattern as it stands. The names here contain only letters,
        // digits and underscores, so no regex characters need escaping.
        ASSERT_TRUE(std::regex_search(text, match, std::regex("HRESULT " + name + R"( = 0x([0-9A-Fa-f]+);)")))
            << name;
        // Comparing as unsigned 32-bit keeps codes with the high bit set from differing only by
        // sign, since they are negative as HRESULT but positive when parsed from hex.
        EXPECT_EQ(static_cast<std::uint32_t>(code), std::stoul(match[1], nullptr, 16)) << name;
    }
}

TEST(InterfaceDeclarations, structuresKeepTheWindowsLayout)
{
    // These sizes must equal those of the Windows definitions for structures passed through the
    // interfaces. VARIANT at 24 bytes and the pointer-holding OPC structures assume a 64-bit
    // layout.
    EXPECT_EQ(16u, sizeof(GUID));
    EXPECT_EQ(8u, sizeof(FILETIME));
    EXPECT_EQ(24u, sizeof(VARIANT));
    EXPECT_EQ(2u, sizeof(WCHAR));
    EXPECT_EQ(4u, sizeof(LONG));
    EXPECT_EQ(56u, sizeof(OPCSERVERSTATUS));
    EXPECT_EQ(48u, sizeof(OPCITEMDEF));
    EXPECT_EQ(80u, sizeof(OPCITEMATTRIBUTES));
    EXPECT_EQ(24u, sizeof(OPCITEMRESULT));
    EXPECT_EQ(40u, sizeof(OPCITEMSTATE));
}
