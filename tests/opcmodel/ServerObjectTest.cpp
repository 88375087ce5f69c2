// The server object as an OPC client sees it: address space, browsing, status,
// error strings, properties, enumerators and the shutdown connection point.
#include "OpcTestSupport.h"
#include "sOPCStringEnumerator.h"

namespace
{

// Pulls names in batches of seven and frees each string after copying it. A result other than S_OK
// or S_FALSE ends the loop and keeps what was read so far. For example, 256 names take 36 full
// batches and then one S_FALSE batch of 4.
std::vector<std::string> drain(IEnumString *enumerator)
{
    std::vector<std::string> names;
    LPOLESTR batch[7];
    ULONG fetched = 0;
    for (;;) {
        const HRESULT result = enumerator->Next(7, batch, &fetched);
        if (result != S_OK && result != S_FALSE)
            break;
        for (ULONG i = 0; i < fetched; ++i) {
            names.push_back(utf8FromWide(batch[i]));
            CoTaskMemFree(batch[i]);
        }
        if (result == S_FALSE)
            break;
    }
    return names;
}

} // namespace

class ServerObject : public OpcClientTest
{
protected:
    ComPtr<IOPCBrowseServerAddressSpace> browser()
    {
        return query<IOPCBrowseServerAddressSpace>(server_.get(), IID_IOPCBrowseServerAddressSpace);
    }
    std::vector<std::string> browse(IOPCBrowseServerAddressSpace *b, OPCBROWSETYPE type)
    {
        ComPtr<IEnumString> names;
        EXPECT_EQ(S_OK, b->BrowseOPCItemIDs(type, u"", VT_EMPTY, 0, names.put()));
        // An enumerator that did not come back gives an empty list rather than a null dereference.
        return names ? drain(names.get()) : std::vector<std::string> {};
    }
};

TEST_F(ServerObject, answersEveryInterfaceItOffers)
{
    for (const IID *iid : { &IID_IUnknown, &IID_IOPCServer, &IID_IOPCServerPublicGroups, &IID_IOPCCommon,
             &IID_IOPCBrowseServerAddressSpace, &IID_IOPCItemProperties, &IID_IConnectionPointContainer }) {
        ComPtr<IUnknown> found;
        EXPECT_EQ(S_OK, server_->QueryInterface(*iid, reinterpret_cast<void **>(found.put())));
    }
    // Starting from a non-null value shows that the refused query clears the out pointer.
    void *none = reinterpret_cast<void *>(1);
    EXPECT_EQ(E_NOINTERFACE, server_->QueryInterface(IID_IOPCItemMgt, &none));
    EXPECT_EQ(nullptr, none);
    // One identity: IUnknown from any interface is the same pointer.
    auto common = query<IOPCCommon>(server_.get(), IID_IOPCCommon);
    auto a = query<IUnknown>(server_.get(), IID_IUnknown);
    auto b = query<IUnknown>(common.get(), IID_IUnknown);
    EXPECT_EQ(a.get(), b.get());
}

TEST_F(ServerObject, browsesFromTheRootToTheLeaves)
{
    auto b = browser();
    OPCNAMESPACETYPE organisation {};
    EXPECT_EQ(S_OK, b->QueryOrganization(&organisation));
    EXPECT_EQ(OPC_NS_HIERARCHIAL, organisation);

    // The root holds only branches, in the order they were added.
    EXPECT_EQ(
        (std::vector<std::string> { "Ink", "Sheet", "Density", "Diff", "RGB" }), browse(b.get(), OPC_BRANCH));
    EXPECT_TRUE(browse(b.get(), OPC_LEAF).empty());
    EXPECT_TRUE(browse(b.get(), OPC_FLAT).empty());
    EXPECT_EQ(E_FAIL, b->ChangeBrowsePosition(OPC_BROWSE_UP, u""));

    EXPECT_EQ(S_OK, b->ChangeBrowsePosition(OPC_BROWSE_DOWN, u"Density"));
    const auto leaves = browse(b.get(), OPC_LEAF);
    // Four runs of 64 leaves: index 63 ends the first run at Dens164 and index 64 starts the next
    // at Dens201, up to Dens464.
    ASSERT_EQ(256u, leaves.size());
    EXPECT_EQ("Dens101", leaves.front());
    EXPECT_EQ("Dens164", leaves[63]);
    EXPECT_EQ("Dens201", leaves[64]);
    EXPECT_EQ("Dens464", leaves.back());
    EXPECT_TRUE(browse(b.get(), OPC_BRANCH).empty());

    LPWSTR itemId = nullptr;
    EXPECT_EQ(S_OK, b->GetItemID(const_cast<LPWSTR>(u"Dens101"), &itemId));
    EXPECT_EQ("Density.Dens101", text(itemId));
    CoTaskMemFree(itemId);
    EXPECT_EQ(S_OK, b->GetItemID(const_cast<LPWSTR>(u"Dens165"), &itemId));
    // An unknown leaf name still returns S_OK, with "?" as the item ID.
    EXPECT_EQ("?", text(itemId));
    CoTaskMemFree(itemId);

    EXPECT_EQ(E_FAIL, b->ChangeBrowsePosition(OPC_BROWSE_DOWN, u"Dens101")); // a leaf, not a branch
    EXPECT_EQ(S_OK, b->ChangeBrowsePosition(OPC_BROWSE_UP, u""));
    EXPECT_EQ(5u, browse(b.get(), OPC_BRANCH).size());
    EXPECT_EQ(E_FAIL, b->ChangeBrowsePosition(OPC_BROWSE_DOWN, u"Nothing"));

    EXPECT_EQ(S_OK, b->ChangeBrowsePosition(OPC_BROWSE_TO, u"RGB"));
    EXPECT_EQ("RGB464", browse(b.get(), OPC_LEAF).back());
    EXPECT_EQ(E_INVALIDARG, b->ChangeBrowsePosition(OPC_BROWSE_TO, u"Nowhere"));
    // An unknown direction returns S_OK but leaves the position where it was: the leaves browsed
    // next are still RGB's.
    EXPECT_EQ(S_OK, b->ChangeBrowsePosition(static_cast<OPCBROWSEDIRECTION>(9), u"Ink"));
    EXPECT_EQ("RGB101", browse(b.get(), OPC_LEAF).front());
    EXPECT_EQ(S_OK, b->ChangeBrowsePosition(OPC_BROWSE_TO, u""));
    EXPECT_EQ(5u, browse(b.get(), OPC_BRANCH).size());
    // An empty name and a null name both move to the root.
    EXPECT_EQ(S_OK, b->ChangeBrowsePosition(OPC_BROWSE_TO, nullptr));

    ComPtr<IEnumString> paths;
    EXPECT_EQ(S_OK, b->BrowseAccessPaths(u"Ink.Ink101", paths.put()));
    EXPECT_TRUE(drain(paths.get()).empty());
    EXPECT_EQ(E_INVALIDARG, b->BrowseOPCItemIDs(OPC_LEAF, u"", VT_EMPTY, 0, nullptr));
    EXPECT_EQ(E_INVALIDARG, b->GetItemID(const_cast<LPWSTR>(u"Ink"), nullptr));
}

TEST_F(ServerObject, browsePositionBelongsToEachClient)
{
    ComPtr<IOPCServer> other;
    ASSERT_EQ(S_OK, state_->createServerObject(IID_IOPCServer, reinterpret_cast<void **>(other.put())));
    EXPECT_EQ(2, state_->clientCount());
    auto mine = browser();
    auto theirs = query<IOPCBrowseServerAddressSpace>(other.get(), IID_IOPCBrowseServerAddressSpace);
    EXPECT_EQ(S_OK, mine->ChangeBrowsePosition(OPC_BROWSE_DOWN, u"Ink"));
    // Moving the first client into Ink leaves the other client at the root, where it still sees
    // five branches.
    EXPECT_EQ(5u, browse(theirs.get(), OPC_BRANCH).size());
}

TEST_F(ServerObject, statusReportsTheServer)
{
    OPCSERVERSTATUS *status = nullptr;
    ASSERT_EQ(S_OK, server_->GetStatus(&status));
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(OPC_STATUS_RUNNING, status->dwServerState);
    EXPECT_EQ(0u, status->dwGroupCount);
    EXPECT_EQ(0xFFFFFFFFu, status->dwBandWidth);
    EXPECT_EQ(1, status->wMajorVersion);
    EXPECT_EQ(1, status->wMinorVersion);
    EXPECT_EQ(2, status->wBuildNumber);
    // On a fresh server, start and current time both equal the clock, and the last update time
    // stays zero until a read.
    EXPECT_EQ(clock_.fileTimeNow(), fileTimeTicks(status->ftCurrentTime));
    EXPECT_EQ(clock_.fileTimeNow(), fileTimeTicks(status->ftStartTime));
    EXPECT_EQ(0u, fileTimeTicks(status->ftLastUpdateTime));
    EXPECT_EQ("", text(status->szVendorInfo));
    CoTaskMemFree(status->szVendorInfo);
    CoTaskMemFree(status);
    EXPECT_EQ(E_INVALIDARG, server_->GetStatus(nullptr));

    auto group = addGroup(u"g", TRUE, 100);
    // Advancing the clock makes the last update time differ from the start time, so the check
    // below shows it came from the read.
    clock_.advance(500);
    auto handles = addItems(group.get(), { u"Ink.Ink101" });
    auto sync = query<IOPCSyncIO>(group.get(), IID_IOPCSyncIO);
    OPCITEMSTATE *states = nullptr;
    HRESULT *errors = nullptr;
    ASSERT_EQ(S_OK, sync->Read(OPC_DS_DEVICE, 1, handles.data(), &states, &errors));
    TaskFree::states(states, 1);
    TaskFree::array(errors);
    ASSERT_EQ(S_OK, server_->GetStatus(&status));
    EXPECT_EQ(1u, status->dwGroupCount);
    EXPECT_EQ(clock_.fileTimeNow(), fileTimeTicks(status->ftLastUpdateTime));
    CoTaskMemFree(status->szVendorInfo);
    CoTaskMemFree(status);
}

TEST_F(ServerObject, errorStringsNameTheCodeInDecimal)
{
    struct Case {
        HRESULT code;
        const char *server;
        const char *common;
    };
    const Case cases[] = {
        { E_FAIL, "Unknown Error Code: -2147467259", "Unknown Data Access error code: -2147467259" },
        { S_OK, "Unknown Error Code: 0", "Unknown Data Access error code: 0" },
        { OPC_E_BADRIGHTS, "Unknown Error Code: -1073479674", "Unknown Data Access error code: -1073479674" },
    };
    auto common = query<IOPCCommon>(server_.get(), IID_IOPCCommon);
    for (const Case &c : cases) {
        LPWSTR message = nullptr;
        EXPECT_EQ(S_OK, server_->GetErrorString(c.code, 0x409, &message));
        EXPECT_EQ(c.server, text(message));
        CoTaskMemFree(message);
        EXPECT_EQ(S_OK, common->GetErrorString(c.code, &message));
        EXPECT_EQ(c.common, text(message));
        CoTaskMemFree(message);
    }
    EXPECT_EQ(E_INVALIDARG, server_->GetErrorString(E_FAIL, 0, nullptr));
}

TEST_F(ServerObject, commonKeepsLocaleAndClientName)
{
    auto common = query<IOPCCommon>(server_.get(), IID_IOPCCommon);
    LCID locale = 99;
    EXPECT_EQ(S_OK, common->GetLocaleID(&locale));
    EXPECT_EQ(0u, locale);
    EXPECT_EQ(S_OK, common->SetLocaleID(0x407));
    EXPECT_EQ(S_OK, common->GetLocaleID(&locale));
    EXPECT_EQ(0x407u, locale);
    DWORD count = 5;
    // Both outputs start as non-zero values, so the checks show that the empty answer writes a
    // count of 0 and a null array.
    LCID *locales = reinterpret_cast<LCID *>(1);
    EXPECT_EQ(S_FALSE, common->QueryAvailableLocaleIDs(&count, &locales));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(nullptr, locales);
    EXPECT_EQ(S_OK, common->SetClientName(u"Press line 2"));
    EXPECT_EQ(S_OK, common->SetClientName(nullptr));
}

TEST_F(ServerObject, itemPropertiesOfKnownAndUnknownItems)
{
    auto properties = query<IOPCItemProperties>(server_.get(), IID_IOPCItemProperties);
    DWORD count = 7;
    DWORD *ids = reinterpret_cast<DWORD *>(1);
    LPWSTR *descriptions = reinterpret_cast<LPWSTR *>(1);
    VARTYPE *types = reinterpret_cast<VARTYPE *>(1);
    EXPECT_EQ(S_OK,
        properties->QueryAvailableProperties(
            const_cast<LPWSTR>(u"Ink.Ink101"), &count, &ids, &descriptions, &types));
    // A known item returns S_OK with zero properties, and the array pointer is cleared.
    EXPECT_EQ(0u, count);
    EXPECT_EQ(nullptr, ids);
    // Head 1 has 64 patches: there is no Ink165; nor is the bare leaf name an item ID.
    for (const char16_t *unknown : { u"Ink.Ink165", u"Ink165", u"Ink101", u"" }) {
        EXPECT_EQ(OPC_E_INVALIDITEMID,
            properties->QueryAvailableProperties(
                const_cast<LPWSTR>(unknown), &count, &ids, &descriptions, &types));
        EXPECT_EQ(nullptr, ids);
    }
    EXPECT_EQ(E_INVALIDARG,
        properties->QueryAvailableProperties(
            const_cast<LPWSTR>(u"Ink.Ink101"), nullptr, &ids, &descriptions, &types));

    DWORD wanted[] = { 1, 2, 5000 };
    VARIANT *values = nullptr;
    HRESULT *errors = nullptr;
    EXPECT_EQ(
        S_OK, properties->GetItemProperties(const_cast<LPWSTR>(u"RGB.RGB464"), 3, wanted, &values, &errors));
    // Every requested property ID, including an unused one such as 5000, comes back empty with
    // S_OK.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(VT_EMPTY, values[i].vt);
        EXPECT_EQ(S_OK, errors[i]);
    }
    TaskFree::array(values);
    TaskFree::array(errors);
    EXPECT_EQ(OPC_E_INVALIDITEMID,
        properties->GetItemProperties(const_cast<LPWSTR>(u"RGB.RGB465"), 3, wanted, &values, &errors));
    EXPECT_EQ(nullptr, values);
    EXPECT_EQ(E_INVALIDARG,
        properties->GetItemProperties(const_cast<LPWSTR>(u"RGB.RGB464"), 0, wanted, &values, &errors));

    LPWSTR *newIds = nullptr;
    EXPECT_EQ(
        S_OK, properties->LookupItemIDs(const_cast<LPWSTR>(u"Diff.Diff207"), 2, wanted, &newIds, &errors));
    EXPECT_EQ("", text(newIds[0]));
    EXPECT_EQ(S_OK, errors[1]);
    // Each returned string is freed on its own before the array that holds them.
    CoTaskMemFree(newIds[0]);
    CoTaskMemFree(newIds[1]);
    TaskFree::array(newIds);
    TaskFree::array(errors);
    EXPECT_EQ(OPC_E_INVALIDITEMID,
        properties->LookupItemIDs(const_cast<LPWSTR>(u"Diff.Diff000"), 2, wanted, &newIds, &errors));
    EXPECT_EQ(E_INVALIDARG,
        properties->LookupItemIDs(const_cast<LPWSTR>(u"Diff.Diff207"), 0, wanted, &newIds, &errors));
}

TEST_F(ServerObject, stringEnumeratorReturnCodes)
{
    ComPtr<IEnumString> names(sOPCStringEnumerator::create({ u"a", u"b", u"c" }));
    LPOLESTR out[4] = {};
    ULONG fetched = 99;
    // A request for zero elements returns EnumNothingLeft rather than S_OK.
    EXPECT_EQ(EnumNothingLeft, names->Next(0, out, &fetched));
    // One element needs no place for the count; more do.
    EXPECT_EQ(E_INVALIDARG, names->Next(2, out, nullptr));
    ASSERT_EQ(S_OK, names->Next(1, out, nullptr));
    EXPECT_EQ("a", text(out[0]));
    CoTaskMemFree(out[0]);
    EXPECT_EQ(S_OK, names->Next(1, out, &fetched));
    EXPECT_EQ(1u, fetched);
    EXPECT_EQ("b", text(out[0]));
    CoTaskMemFree(out[0]);
    EXPECT_EQ(S_FALSE, names->Next(4, out, &fetched));
    EXPECT_EQ(1u, fetched);
    EXPECT_EQ("c", text(out[0]));
    CoTaskMemFree(out[0]);
    EXPECT_EQ(1781, names->Next(1, out, &fetched));

    EXPECT_EQ(S_OK, names->Reset());
    // Skipping exactly to the end returns S_OK, while skipping past it returns S_FALSE and leaves
    // the position at the end.
    EXPECT_EQ(S_OK, names->Skip(3));
    EXPECT_EQ(S_FALSE, names->Skip(1));
    EXPECT_EQ(S_OK, names->Reset());
    EXPECT_EQ(S_FALSE, names->Skip(10));
    EXPECT_EQ(EnumNothingLeft, names->Next(1, out, &fetched));

    ComPtr<IEnumString> clone;
    EXPECT_EQ(S_OK, names->Clone(clone.put()));
    // The clone was taken while the source was at its end, yet it yields all three names, so a
    // clone starts from the first element.
    EXPECT_EQ((std::vector<std::string> { "a", "b", "c" }), drain(clone.get()));
    EXPECT_EQ(E_INVALIDARG, names->Clone(nullptr));
}

TEST_F(ServerObject, groupEnumeratorByScope)
{
    auto privateGroup = addGroup(u"private", TRUE, 100);
    OPCHANDLE publicHandle = 0;
    auto publicGroup = addGroup(u"public", TRUE, 100, &publicHandle);
    auto publicState = query<IOPCPublicGroupStateMgt>(publicGroup.get(), IID_IOPCPublicGroupStateMgt);
    EXPECT_EQ(S_OK, publicState->MoveToPublic());
    // A group already public cannot be moved again.
    EXPECT_EQ(E_FAIL, publicState->MoveToPublic());
    BOOL isPublic = FALSE;
    EXPECT_EQ(S_OK, publicState->GetState(&isPublic));
    EXPECT_TRUE(isPublic);

    struct Case {
        OPCENUMSCOPE scope;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        { OPC_ENUM_PRIVATE_CONNECTIONS, { "private" } },
        { OPC_ENUM_PUBLIC_CONNECTIONS, { "public" } },
        { OPC_ENUM_ALL_CONNECTIONS, { "private", "public" } },
        { OPC_ENUM_PRIVATE, { "private" } },
        { OPC_ENUM_PUBLIC, { "public" } },
        { OPC_ENUM_ALL, { "private", "public" } },
        { static_cast<OPCENUMSCOPE>(0), { "private" } },
    };
    for (const Case &c : cases) {
        ComPtr<IEnumString> names;
        EXPECT_EQ(S_OK,
            server_->CreateGroupEnumerator(
                c.scope, IID_IEnumString, reinterpret_cast<LPUNKNOWN *>(names.put())));
        EXPECT_EQ(c.names, drain(names.get())) << c.scope;
    }
    const IID IID_IEnumUnknown { 0x00000100, 0x0000, 0x0000,
        { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
    LPUNKNOWN none = nullptr;
    EXPECT_EQ(E_NOINTERFACE, server_->CreateGroupEnumerator(OPC_ENUM_ALL, IID_IEnumUnknown, &none));
    EXPECT_EQ(nullptr, none);

    auto publicGroups = query<IOPCServerPublicGroups>(server_.get(), IID_IOPCServerPublicGroups);
    ComPtr<IOPCGroupStateMgt> found;
    EXPECT_EQ(S_OK,
        publicGroups->GetPublicGroupByName(
            u"public", IID_IOPCGroupStateMgt, reinterpret_cast<LPUNKNOWN *>(found.put())));
    EXPECT_TRUE(found);
    EXPECT_EQ(S_OK, publicGroups->RemovePublicGroup(publicHandle, FALSE));
    // After the public group is removed, only the private group is counted, even though the test
    // still holds the public group's interface.
    EXPECT_EQ(1, state_->groupCount());
}

TEST_F(ServerObject, shutdownReachesEveryAdvisedClient)
{
    auto container = query<IConnectionPointContainer>(server_.get(), IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> point;
    // The server's container has no data callback point; only groups offer one.
    EXPECT_EQ(E_NOINTERFACE, container->FindConnectionPoint(IID_IOPCDataCallback, point.put()));
    EXPECT_EQ(E_NOTIMPL, container->EnumConnectionPoints(nullptr));
    ASSERT_EQ(S_OK, container->FindConnectionPoint(IID_IOPCShutdown, point.put()));
    IID iid {};
    EXPECT_EQ(S_OK, point->GetConnectionInterface(&iid));
    EXPECT_TRUE(iid == IID_IOPCShutdown);

    ComPtr<TestShutdownSink> sink(TestShutdownSink::create());
    DWORD cookie = 0;
    EXPECT_EQ(S_OK, point->Advise(static_cast<IOPCShutdown *>(sink.get()), &cookie));
    DWORD second = 0;
    // Each server object takes one shutdown sink, so a second Advise is refused even for the same
    // sink.
    EXPECT_EQ(CONNECT_E_ADVISELIMIT, point->Advise(static_cast<IOPCShutdown *>(sink.get()), &second));
    ComPtr<TestDataSink> wrongKind(TestDataSink::create());
    EXPECT_EQ(E_POINTER, point->Advise(nullptr, &second));

    // A second client without a sink is simply skipped.
    ComPtr<IOPCServer> other;
    ASSERT_EQ(S_OK, state_->createServerObject(IID_IOPCServer, reinterpret_cast<void **>(other.put())));
    state_->notifyShutdown();
    {
        std::lock_guard guard(sink->lock_);
        EXPECT_EQ((std::vector<std::string> { "Terminated by User." }), sink->reasons);
    }
    // A cookie that was never handed out is refused, and the real connection stays in place.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookie + 1));
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    state_->notifyShutdown();
    std::lock_guard guard(sink->lock_);
    // After Unadvise, a second shutdown adds nothing, so the one earlier reason is all that
    // remains.
    EXPECT_EQ(1u, sink->reasons.size());
}

TEST_F(ServerObject, clientAndGroupCountsFollowTheClients)
{
    EXPECT_EQ(1, state_->clientCount());
    ComPtr<IOPCServer> other;
    ASSERT_EQ(S_OK, state_->createServerObject(IID_IOPCServer, reinterpret_cast<void **>(other.put())));
    auto g1 = addGroup(u"a", TRUE, 100);
    // Two groups can share the name "a" when they belong to different clients.
    auto g2 = addGroup(u"a", TRUE, 100, nullptr, other.get());
    auto g3 = addGroup(u"b", TRUE, 100, nullptr, other.get());
    EXPECT_EQ(2, state_->clientCount());
    EXPECT_EQ(3, state_->groupCount());
    // A client that goes away while the groups are still referenced: its
    // groups leave the count with it and stop reaching it.
    other.reset();
    EXPECT_EQ(1, state_->clientCount());
    // Releasing the second client removes both of its groups from the count, even though g2 and g3
    // are still referenced here.
    EXPECT_EQ(1, state_->groupCount());
    auto state = query<IOPCGroupStateMgt>(g2.get(), IID_IOPCGroupStateMgt);
    LPUNKNOWN clone = nullptr;
    EXPECT_EQ(E_FAIL, state->CloneGroup(u"c", IID_IOPCItemMgt, &clone));
    // Ticks still run with the orphaned groups attached, and the test expects no callbacks or
    // faults to reach the released client.
    runFor(200);
}

TEST_F(ServerObject, fallbackAddressSpaceWithoutAProgram)
{
    // With no program, the server builds a single placeholder leaf in place of an address space.
    sOPC bare(nullptr, clock_, log_, ticks_);
    bare.Run();
    ComPtr<IOPCBrowseServerAddressSpace> b;
    ASSERT_EQ(
        S_OK, bare.createServerObject(IID_IOPCBrowseServerAddressSpace, reinterpret_cast<void **>(b.put())));
    EXPECT_EQ((std::vector<std::string> { "No address space defined!" }), browse(b.get(), OPC_LEAF));
}

namespace
{
// Adds one branch and then throws from address space setup, so the server has to drop the
// half-built space and fall back.
class FailingProgram final : public OpcProgram
{
public:
    void initAddressSpace(sOPC &server) override
    {
        server.AddBranch(0, 5, u"Half");
        throw std::runtime_error("broken");
    }
    bool readItem(const sOPCNode &, VARIANT *) override { return false; }
    void writeItem(const sOPCNode &, const VARIANT &) override { }
};
} // namespace

TEST_F(ServerObject, fallbackAddressSpaceWhenTheProgramFails)
{
    FailingProgram program;
    sOPC failing(&program, clock_, log_, ticks_);
    failing.Run();
    ComPtr<IOPCBrowseServerAddressSpace> b;
    ASSERT_EQ(S_OK,
        failing.createServerObject(IID_IOPCBrowseServerAddressSpace, reinterpret_cast<void **>(b.put())));
    EXPECT_EQ(
        (std::vector<std::string> { "No address space defined (Exception)!" }), browse(b.get(), OPC_LEAF));
    // The branch added before the throw is not kept, and the exception is logged.
    EXPECT_TRUE(browse(b.get(), OPC_BRANCH).empty());
    EXPECT_FALSE(log_.lines().empty());
}

TEST(OpcServerStateInProgram, countsClientsAndGroupsOnRealGroupThreads)
{
    PatchValueStore store;
    // Built from the store alone, this state drives its groups on real group threads rather than
    // on the test's tick driver.
    OpcServerState state(store);
    EXPECT_FALSE(state.running());
    state.run();
    EXPECT_TRUE(state.running());
    EXPECT_EQ("Marovel.Tintor_OPC_Server.1", utf8FromWide(state.server().progId().c_str()));
    {
        ComPtr<IOPCServer> server;
        ASSERT_EQ(S_OK, state.createServerObject(IID_IOPCServer, reinterpret_cast<void **>(server.put())));
        ComPtr<IUnknown> group;
        OPCHANDLE handle = 0;
        DWORD revised = 0;
        ASSERT_EQ(S_OK,
            server->AddGroup(
                u"g", TRUE, 1000, 1, nullptr, nullptr, 0, &handle, &revised, IID_IUnknown, group.put()));
        EXPECT_EQ(1, state.clientCount());
        EXPECT_EQ(1, state.groupCount());
        state.notifyShutdown(); // no sink advised: nothing to tell
    }
    // Once the client and its group go out of scope, both counts and the server's live groups
    // return to zero.
    EXPECT_EQ(0, state.clientCount());
    EXPECT_EQ(0, state.groupCount());
    EXPECT_EQ(0, state.server().liveGroups());
}
