// Groups and items as an OPC client drives them: state, item management, sync
// and async I/O, subscriptions, and the rules for bad input.
#include "OpcTestSupport.h"
#include "sOPCStringEnumerator.h"

class Group : public OpcClientTest
{
protected:
    // Adds the two items most tests use, head 1 patch 1 of the ink and density planes, and returns
    // their server handles in that order. Later tests see the ink item as readable only, and see
    // client handles 1000 and 1001 on the two items.
    std::vector<OPCHANDLE> inkAndDensity(IOPCItemMgt *group)
    {
        return addItems(group, { u"Ink.Ink101", u"Density.Dens101" });
    }
};

TEST_F(Group, updateRateIsRevisedBelowFiftyMilliseconds)
{
    // One row per requested rate: the rate the server should report back, and the result code of
    // AddGroup.
    struct Case {
        DWORD requested;
        DWORD revised;
        HRESULT result;
    };
    // Every request below 50 ms is revised up to 100 and flagged OPC_S_UNSUPPORTEDRATE, including
    // 0. From 50 up the request is kept and the result is plain S_OK.
    const Case cases[] = { { 10, 100, OPC_S_UNSUPPORTEDRATE }, { 0, 100, OPC_S_UNSUPPORTEDRATE },
        { 49, 100, OPC_S_UNSUPPORTEDRATE }, { 50, 50, S_OK }, { 100, 100, S_OK }, { 5000, 5000, S_OK } };
    int n = 0;
    for (const Case &c : cases) {
        ComPtr<IUnknown> group;
        OPCHANDLE handle = 0;
        DWORD revised = 0;
        // Each case gets its own name ("ga", "gb", ...) so that no AddGroup fails with
        // OPC_E_DUPLICATENAME on a name left by an earlier case.
        const std::u16string name = u"g" + std::u16string(1, static_cast<char16_t>(u'a' + n++));
        EXPECT_EQ(c.result,
            server_->AddGroup(name.c_str(), TRUE, c.requested, 1, nullptr, nullptr, 0, &handle, &revised,
                IID_IUnknown, group.put()));
        EXPECT_EQ(c.revised, revised) << c.requested;
        // A server handle of 1 is never issued, so every real group handle is above it.
        EXPECT_GT(handle, 1u);
        auto state = query<IOPCGroupStateMgt>(group.get(), IID_IOPCGroupStateMgt);
        DWORD requested = c.requested;
        // SetState applies the same revision as AddGroup, but it returns S_OK even when it revises
        // the rate.
        EXPECT_EQ(S_OK, state->SetState(&requested, &revised, nullptr, nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(c.revised, revised);
    }
}

TEST_F(Group, groupNamesAreUniquePerClient)
{
    auto first = addGroup(u"Press", TRUE, 100);
    ComPtr<IUnknown> second;
    OPCHANDLE handle = 99;
    DWORD revised = 99;
    // A rejected AddGroup hands back no interface and resets the handle to 0, even though the test
    // set it to 99 beforehand.
    EXPECT_EQ(OPC_E_DUPLICATENAME,
        server_->AddGroup(
            u"Press", TRUE, 100, 1, nullptr, nullptr, 0, &handle, &revised, IID_IUnknown, second.put()));
    EXPECT_FALSE(second);
    EXPECT_EQ(0u, handle);
    // Another client may use the same name.
    ComPtr<IOPCServer> other;
    // A second server object counts as a second client, and group names are checked only within
    // one client.
    ASSERT_EQ(S_OK, state_->createServerObject(IID_IOPCServer, reinterpret_cast<void **>(other.put())));
    EXPECT_EQ(S_OK,
        other->AddGroup(
            u"Press", TRUE, 100, 1, nullptr, nullptr, 0, &handle, &revised, IID_IUnknown, second.put()));
    // Unnamed groups are not compared with each other.
    auto unnamed1 = addGroup(u"", TRUE, 100);
    // An empty name and a null name both count as unnamed, so neither clashes with the other.
    auto unnamed2 = addGroup(nullptr, TRUE, 100);
    EXPECT_TRUE(unnamed1 && unnamed2);

    // Bad arguments.
    FLOAT deadband = 101;
    // Percent deadbands must lie in 0..100, so 101 and -1 are both refused.
    EXPECT_EQ(E_INVALIDARG,
        server_->AddGroup(
            u"x", TRUE, 100, 1, nullptr, &deadband, 0, &handle, &revised, IID_IUnknown, second.put()));
    deadband = -1;
    EXPECT_EQ(E_INVALIDARG,
        server_->AddGroup(
            u"x", TRUE, 100, 1, nullptr, &deadband, 0, &handle, &revised, IID_IUnknown, second.put()));
    // A null output pointer for the group is refused before anything is created.
    EXPECT_EQ(E_INVALIDARG,
        server_->AddGroup(u"x", TRUE, 100, 1, nullptr, nullptr, 0, &handle, &revised, IID_IUnknown, nullptr));
    // A group does not expose IOPCServer, so asking for it fails and no group is kept.
    EXPECT_EQ(E_NOINTERFACE,
        server_->AddGroup(
            u"x", TRUE, 100, 1, nullptr, nullptr, 0, &handle, &revised, IID_IOPCServer, second.put()));
    // Four groups exist across both clients: two named "Press" and two unnamed. None of the
    // refused calls added a group.
    EXPECT_EQ(4, state_->groupCount());

    ComPtr<IOPCItemMgt> byName;
    EXPECT_EQ(S_OK,
        server_->GetGroupByName(u"Press", IID_IOPCItemMgt, reinterpret_cast<LPUNKNOWN *>(byName.put())));
    // The lookup by name returns the same object that addGroup gave back.
    EXPECT_EQ(first.get(), byName.get());
    // The output starts at a non-null value so the check below proves that a failed lookup writes
    // nullptr into it.
    LPUNKNOWN none = reinterpret_cast<LPUNKNOWN>(1);
    EXPECT_EQ(E_INVALIDARG, server_->GetGroupByName(u"Nope", IID_IOPCItemMgt, &none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(Group, stateRoundTripsAndRemoveGroupAlwaysSucceeds)
{
    OPCHANDLE serverHandle = 0;
    auto group = addGroup(u"state", FALSE, 250, &serverHandle);
    auto state = query<IOPCGroupStateMgt>(group.get(), IID_IOPCGroupStateMgt);
    DWORD rate = 0;
    // The outputs start at values that differ from what GetState should report, so each EXPECT
    // below proves the field was written.
    BOOL active = 5;
    LPWSTR name = nullptr;
    LONG bias = 1;
    FLOAT deadband = 1;
    DWORD locale = 1;
    OPCHANDLE client = 0;
    OPCHANDLE server = 0;
    ASSERT_EQ(S_OK, state->GetState(&rate, &active, &name, &bias, &deadband, &locale, &client, &server));
    EXPECT_EQ(250u, rate);
    EXPECT_EQ(FALSE, active);
    EXPECT_EQ("state", text(name));
    CoTaskMemFree(name);
    // The group's client handle reads back as 77, which is the value the fixture's addGroup
    // supplies.
    EXPECT_EQ(77u, client);
    EXPECT_EQ(serverHandle, server);

    BOOL on = TRUE;
    LONG newBias = 60;
    FLOAT newDeadband = 12.5f;
    DWORD newLocale = 0x407;
    OPCHANDLE newClient = 5;
    DWORD revised = 0;
    // A null requested rate leaves the rate unchanged, yet the revised rate is still reported
    // (250). The other pointers replace their fields one by one.
    EXPECT_EQ(S_OK, state->SetState(nullptr, &revised, &on, &newBias, &newDeadband, &newLocale, &newClient));
    EXPECT_EQ(250u, revised);
    ASSERT_EQ(S_OK, state->GetState(&rate, &active, &name, &bias, &deadband, &locale, &client, &server));
    EXPECT_EQ(-1, active); // all bits set
    EXPECT_EQ(60, bias);
    EXPECT_FLOAT_EQ(12.5f, deadband);
    EXPECT_EQ(0x407u, locale);
    EXPECT_EQ(5u, client);
    CoTaskMemFree(name);
    FLOAT badDeadband = 150;
    EXPECT_EQ(
        E_INVALIDARG, state->SetState(nullptr, &revised, nullptr, nullptr, &badDeadband, nullptr, nullptr));
    // GetState needs every output pointer; a null rate pointer makes the whole call fail.
    EXPECT_EQ(
        E_INVALIDARG, state->GetState(nullptr, &active, &name, &bias, &deadband, &locale, &client, &server));

    // After the rename, lookups use the new name.
    EXPECT_EQ(S_OK, state->SetName(u"renamed"));
    ComPtr<IUnknown> found;
    EXPECT_EQ(S_OK, server_->GetGroupByName(u"renamed", IID_IUnknown, found.put()));

    EXPECT_EQ(S_OK, server_->RemoveGroup(serverHandle, FALSE));
    // Removing a group that is already gone, or handle 1 which never exists, still returns S_OK.
    EXPECT_EQ(S_OK, server_->RemoveGroup(serverHandle, FALSE));
    // With force TRUE the result is the same: RemoveGroup reports success for any handle.
    EXPECT_EQ(S_OK, server_->RemoveGroup(1, TRUE));
    EXPECT_EQ(0, state_->groupCount());
    // The client's reference keeps the group usable.
    EXPECT_EQ(S_OK, state->SetName(u"still here"));
}

TEST_F(Group, addValidateAndRemoveItems)
{
    auto group = addGroup(u"items", TRUE, 100);
    std::vector<HRESULT> errors;
    HRESULT result = S_OK;
    // The items "Density" without a number and "" are unknown, while the other three names are
    // valid, so AddItems returns S_FALSE and gives an error for each failed item.
    auto handles = addItems(
        group.get(), { u"Ink.Ink101", u"Ink.Ink165", u"Density", u"RGB.RGB464", u"" }, &errors, &result);
    EXPECT_EQ(S_FALSE, result);
    EXPECT_EQ(
        (std::vector<HRESULT> { S_OK, OPC_E_UNKNOWNITEMID, OPC_E_UNKNOWNITEMID, S_OK, OPC_E_UNKNOWNITEMID }),
        errors);
    // Each item added to the group gets its own server handle.
    EXPECT_NE(handles[0], handles[3]);
    EXPECT_GT(handles[0], 1u);

    OPCITEMDEF definition {};
    definition.szItemID = const_cast<LPWSTR>(u"Sheet.Sheet201");
    OPCITEMRESULT *results = nullptr;
    HRESULT *itemErrors = nullptr;
    // ValidateItems checks the item and reports its canonical type and rights without adding it.
    EXPECT_EQ(S_OK, group->ValidateItems(1, &definition, FALSE, &results, &itemErrors));
    EXPECT_EQ(VT_R8, results[0].vtCanonicalDataType);
    EXPECT_EQ(OPC_READABLE, results[0].dwAccessRights);
    EXPECT_EQ(0u, results[0].dwBlobSize);
    // The result arrays are COM task memory owned by the caller, so each one is freed after use.
    TaskFree::array(results);
    TaskFree::array(itemErrors);

    // The item that was only validated above can then be added, and it reports the same type and
    // rights.
    EXPECT_EQ(S_OK, group->AddItems(1, &definition, &results, &itemErrors));
    EXPECT_EQ(VT_R8, results[0].vtCanonicalDataType);
    EXPECT_EQ(OPC_READABLE, results[0].dwAccessRights);
    TaskFree::array(results);
    TaskFree::array(itemErrors);

    // Zero counts and null pointers.
    EXPECT_EQ(E_INVALIDARG, group->AddItems(0, &definition, &results, &itemErrors));
    EXPECT_EQ(nullptr, results);
    EXPECT_EQ(nullptr, itemErrors);
    EXPECT_EQ(E_INVALIDARG, group->AddItems(1, nullptr, &results, &itemErrors));
    EXPECT_EQ(E_INVALIDARG, group->AddItems(1, &definition, nullptr, &itemErrors));
    EXPECT_EQ(E_INVALIDARG, group->ValidateItems(0, &definition, FALSE, &results, &itemErrors));
    // RemoveItems refuses a zero count in the same way.
    EXPECT_EQ(E_INVALIDARG, group->RemoveItems(0, handles.data(), &itemErrors));

    // Handle 1 is never issued; a handle of another group is not this group's.
    auto other = addGroup(u"other", TRUE, 100);
    auto otherHandles = addItems(other.get(), { u"Ink.Ink101" });
    // The list holds the never-issued handle 1, a handle from the other group, a valid handle, and
    // then that same handle again.
    OPCHANDLE remove[] = { 1, otherHandles[0], handles[0], handles[0] };
    EXPECT_EQ(S_FALSE, group->RemoveItems(4, remove, &itemErrors));
    EXPECT_EQ(OPC_E_INVALIDHANDLE, itemErrors[0]);
    EXPECT_EQ(OPC_E_INVALIDHANDLE, itemErrors[1]);
    EXPECT_EQ(S_OK, itemErrors[2]);
    // The repeated handle fails because its item was already removed by the earlier entry in the
    // same call.
    EXPECT_EQ(OPC_E_INVALIDHANDLE, itemErrors[3]);
    TaskFree::array(itemErrors);
}

TEST_F(Group, setActiveClientHandlesAndDatatypes)
{
    auto group = addGroup(u"set", TRUE, 100);
    auto handles = inkAndDensity(group.get());
    OPCHANDLE withBad[] = { handles[0], 1 };
    HRESULT *errors = nullptr;
    // One bad handle does not stop the valid one; the call returns S_FALSE with an error for each
    // handle.
    EXPECT_EQ(S_FALSE, group->SetActiveState(2, withBad, FALSE, &errors));
    EXPECT_EQ(S_OK, errors[0]);
    EXPECT_EQ(OPC_E_INVALIDHANDLE, errors[1]);
    TaskFree::array(errors);
    OPCHANDLE clients[] = { 501, 502 };
    EXPECT_EQ(S_OK, group->SetClientHandles(2, handles.data(), clients, &errors));
    TaskFree::array(errors);
    // The requested types change how values are returned: the ink value comes back as an integer
    // and the density as a string.
    VARTYPE types[] = { VT_I4, VT_BSTR };
    EXPECT_EQ(S_OK, group->SetDatatypes(2, handles.data(), types, &errors));
    TaskFree::array(errors);
    EXPECT_EQ(E_INVALIDARG, group->SetClientHandles(2, handles.data(), nullptr, &errors));
    EXPECT_EQ(E_INVALIDARG, group->SetDatatypes(0, handles.data(), types, &errors));

    // StoreRecord's arguments, as everyLeafReadsItsPlaneHeadAndPatch shows, are ink, head, patch,
    // density in hundredths, diff, sheet and RGB. Here head 1 and patch 1 set Ink101 to 3 and
    // Dens101 to 1.45.
    store_.StoreRecord(3, 1, 1, 145, -12, 1234, 65280);
    auto sync = query<IOPCSyncIO>(group.get(), IID_IOPCSyncIO);
    OPCITEMSTATE *states = nullptr;
    ASSERT_EQ(S_OK, sync->Read(OPC_DS_DEVICE, 2, handles.data(), &states, &errors));
    // The client handle set above (501) is now the one reported for the item.
    EXPECT_EQ(501u, states[0].hClient);
    EXPECT_EQ(VT_I4, states[0].vDataValue.vt);
    EXPECT_EQ(3, states[0].vDataValue.lVal);
    EXPECT_EQ(VT_BSTR, states[1].vDataValue.vt);
    EXPECT_EQ("1.45", text(states[1].vDataValue.bstrVal));
    TaskFree::states(states, 2);
    TaskFree::array(errors);

    ComPtr<IEnumOPCItemAttributes> items;
    EXPECT_EQ(S_OK,
        group->CreateEnumerator(IID_IEnumOPCItemAttributes, reinterpret_cast<LPUNKNOWN *>(items.put())));
    OPCITEMATTRIBUTES *attributes = nullptr;
    ULONG fetched = 0;
    // Asking for 5 elements when only 2 exist returns those 2 with S_FALSE.
    EXPECT_EQ(S_FALSE, items->Next(5, &attributes, &fetched));
    ASSERT_EQ(2u, fetched);
    EXPECT_EQ("Ink.Ink101", text(attributes[0].szItemID));
    // The ink item was made inactive above; the density item was left active.
    EXPECT_EQ(FALSE, attributes[0].bActive);
    EXPECT_EQ(TRUE, attributes[1].bActive);
    EXPECT_EQ(502u, attributes[1].hClient);
    EXPECT_EQ(handles[1], attributes[1].hServer);
    EXPECT_EQ(VT_BSTR, attributes[1].vtRequestedDataType);
    // The requested type is VT_BSTR but the canonical type stays VT_R8.
    EXPECT_EQ(VT_R8, attributes[1].vtCanonicalDataType);
    EXPECT_EQ(OPC_READABLE, attributes[1].dwAccessRights);
    for (ULONG i = 0; i < fetched; ++i) {
        // The strings inside each attribute record belong to the caller as well and are freed
        // before the array.
        CoTaskMemFree(attributes[i].szItemID);
        CoTaskMemFree(attributes[i].szAccessPath);
    }
    TaskFree::array(attributes);
    EXPECT_EQ(EnumNothingLeft, items->Next(1, &attributes, &fetched));
    EXPECT_EQ(EnumNothingLeft, items->Next(0, &attributes, &fetched));
    EXPECT_EQ(S_OK, items->Reset());
    // One element needs no place for the count; more do.
    EXPECT_EQ(E_INVALIDARG, items->Next(2, &attributes, nullptr));
    ASSERT_EQ(S_OK, items->Next(1, &attributes, nullptr));
    EXPECT_EQ("Ink.Ink101", text(attributes[0].szItemID));
    CoTaskMemFree(attributes[0].szItemID);
    CoTaskMemFree(attributes[0].szAccessPath);
    TaskFree::array(attributes);
    EXPECT_EQ(S_OK, items->Reset());
    EXPECT_EQ(S_OK, items->Skip(2));
    // Skip past the end returns S_FALSE.
    EXPECT_EQ(S_FALSE, items->Skip(1));
    ComPtr<IEnumOPCItemAttributes> clone;
    EXPECT_EQ(S_OK, items->Clone(clone.put()));
    // Next on the clone still returns an element, even though the original enumerator was skipped
    // to its end.
    EXPECT_EQ(S_OK, clone->Next(1, &attributes, &fetched));
    CoTaskMemFree(attributes[0].szItemID);
    CoTaskMemFree(attributes[0].szAccessPath);
    TaskFree::array(attributes);

    auto empty = addGroup(u"empty", TRUE, 100);
    LPUNKNOWN none = reinterpret_cast<LPUNKNOWN>(1);
    // A group with no items gives no enumerator: the call returns S_FALSE and writes nullptr.
    EXPECT_EQ(S_FALSE, empty->CreateEnumerator(IID_IEnumOPCItemAttributes, &none));
    EXPECT_EQ(nullptr, none);
}

TEST_F(Group, syncReadFromCacheAndDevice)
{
    OPCHANDLE groupHandle = 0;
    auto group = addGroup(u"sync", FALSE, 100, &groupHandle);
    auto handles = addItems(group.get(), { u"Density.Dens207", u"RGB.RGB207" });
    // Head 2 and patch 7 put density 1.45 and RGB 65280 into Dens207 and RGB207.
    store_.StoreRecord(3, 2, 7, 145, -12, 1234, 65280);
    auto sync = query<IOPCSyncIO>(group.get(), IID_IOPCSyncIO);
    OPCITEMSTATE *states = nullptr;
    HRESULT *errors = nullptr;

    // Inactive group, cache: only the quality (bad, out of service).
    ASSERT_EQ(S_OK, sync->Read(OPC_DS_CACHE, 2, handles.data(), &states, &errors));
    EXPECT_EQ(OPC_QUALITY_OUT_OF_SERVICE, states[0].wQuality);
    EXPECT_EQ(VT_EMPTY, states[0].vDataValue.vt);
    TaskFree::states(states, 2);
    TaskFree::array(errors);

    // Device read: the store's values, good, stamped now.
    ASSERT_EQ(S_OK, sync->Read(OPC_DS_DEVICE, 2, handles.data(), &states, &errors));
    EXPECT_EQ(OPC_QUALITY_GOOD, states[0].wQuality);
    // The store holds density in hundredths, so 145 is read back as 1.45.
    EXPECT_DOUBLE_EQ(1.45, states[0].vDataValue.dblVal);
    EXPECT_DOUBLE_EQ(65280, states[1].vDataValue.dblVal);
    // The items' client handles start at 1000, as the fixture's addItems hands them out.
    EXPECT_EQ(1000u, states[0].hClient);
    // The timestamp is the fixture clock's current time, in FILETIME ticks.
    EXPECT_EQ(clock_.fileTimeNow(), fileTimeTicks(states[0].ftTimeStamp));
    TaskFree::states(states, 2);
    TaskFree::array(errors);

    // Active group, cache: the last value read, even when the store changed since.
    auto state = query<IOPCGroupStateMgt>(group.get(), IID_IOPCGroupStateMgt);
    BOOL on = TRUE;
    DWORD revised = 0;
    state->SetState(nullptr, &revised, &on, nullptr, nullptr, nullptr, nullptr);
    // The store now holds 1.50 for this record. The cache read below must still show 1.45.
    store_.StoreRecord(3, 2, 7, 150, -12, 1234, 65280);
    clock_.advance(10);
    ASSERT_EQ(S_OK, sync->Read(OPC_DS_CACHE, 2, handles.data(), &states, &errors));
    EXPECT_DOUBLE_EQ(1.45, states[0].vDataValue.dblVal);
    EXPECT_EQ(OPC_QUALITY_GOOD, states[0].wQuality);
    TaskFree::states(states, 2);
    TaskFree::array(errors);

    OPCHANDLE bad[] = { handles[0], 1 };
    // A device read of the valid handle sees the new 1.50, while the bad handle 1 makes the call
    // S_FALSE.
    ASSERT_EQ(S_FALSE, sync->Read(OPC_DS_DEVICE, 2, bad, &states, &errors));
    EXPECT_DOUBLE_EQ(1.50, states[0].vDataValue.dblVal);
    EXPECT_EQ(OPC_E_INVALIDHANDLE, errors[1]);
    TaskFree::states(states, 2);
    TaskFree::array(errors);

    // A zero count is refused and the output array stays null.
    EXPECT_EQ(E_INVALIDARG, sync->Read(OPC_DS_DEVICE, 0, bad, &states, &errors));
    EXPECT_EQ(nullptr, states);
    // A data source that is neither cache nor device is refused.
    EXPECT_EQ(E_INVALIDARG, sync->Read(static_cast<OPCDATASOURCE>(7), 1, bad, &states, &errors));
    EXPECT_EQ(E_INVALIDARG, sync->Read(OPC_DS_DEVICE, 1, nullptr, &states, &errors));
}

TEST_F(Group, writesAreRefusedWithBadRights)
{
    auto group = addGroup(u"write", TRUE, 100);
    auto handles = addItems(group.get(), { u"Ink.Ink101" });
    auto sync = query<IOPCSyncIO>(group.get(), IID_IOPCSyncIO);
    // Both VARIANTs carry the double 5. The second is a plain copy, which is enough because a
    // VT_R8 owns no memory.
    VARIANT values[2];
    VariantInit(&values[0]);
    VariantInit(&values[1]);
    values[0].vt = VT_R8;
    values[0].dblVal = 5;
    values[1] = values[0];
    OPCHANDLE targets[] = { handles[0], 1 };
    HRESULT *errors = nullptr;
    // Ink items are readable only, so the single write is refused per item and the call returns
    // S_FALSE.
    EXPECT_EQ(S_FALSE, sync->Write(1, targets, values, &errors));
    EXPECT_EQ(OPC_E_BADRIGHTS, errors[0]);
    TaskFree::array(errors);
    // With the bad handle added, each entry gets its own error.
    EXPECT_EQ(S_FALSE, sync->Write(2, targets, values, &errors));
    EXPECT_EQ(OPC_E_INVALIDHANDLE, errors[1]);
    TaskFree::array(errors);
    EXPECT_EQ(E_INVALIDARG, sync->Write(1, targets, nullptr, &errors));
    // The refused writes left the store's ink value for head 1 patch 1 at 0.
    EXPECT_EQ(0.0, store_.value(StorePlane::Ink, 1, 1));
}

TEST_F(Group, asyncCallsNeedACallbackAndATransactionId)
{
    auto group = addGroup(u"async", TRUE, 100);
    auto handles = inkAndDensity(group.get());
    auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
    DWORD cancelId = 9;
    // The error pointer is preset to a non-null value so the test can see that a refused call
    // clears it.
    HRESULT *errors = reinterpret_cast<HRESULT *>(1);
    // Before any callback is advised, async calls fail with CONNECT_E_NOCONNECTION, and both
    // outputs are cleared.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, async->Read(2, handles.data(), 5, &cancelId, &errors));
    EXPECT_EQ(nullptr, errors);
    EXPECT_EQ(0u, cancelId);
    EXPECT_EQ(CONNECT_E_NOCONNECTION, async->Refresh2(OPC_DS_CACHE, 5, &cancelId));

    auto sink = advise(group.get());
    // Transaction id 0 is refused, as is a zero item count.
    EXPECT_EQ(E_INVALIDARG, async->Read(2, handles.data(), 0, &cancelId, &errors));
    EXPECT_EQ(E_INVALIDARG, async->Read(0, handles.data(), 5, &cancelId, &errors));
    EXPECT_EQ(E_INVALIDARG, async->Refresh2(OPC_DS_CACHE, 0, &cancelId));
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(E_INVALIDARG, async->Write(1, handles.data(), &value, 0, &cancelId, &errors));

    OPCHANDLE withBad[] = { handles[0], handles[1], 1 };
    // The bad handle is accepted when the read is queued; its error only shows up in the
    // completion.
    ASSERT_EQ(S_OK, async->Read(3, withBad, 42, &cancelId, &errors));
    EXPECT_EQ(S_OK, errors[2]); // reported in the completion
    TaskFree::array(errors);
    // Nothing completes until the tick source runs.
    EXPECT_TRUE(sink->readCompletes().empty());
    // The store changes after the read was queued, and the completion shows the new values: ink 4
    // and density 1.33. The read therefore takes its values when the tick runs, not when it is
    // called.
    store_.StoreRecord(4, 1, 1, 133, 5, 1, 2);
    ticks_.tickAll();
    const auto completes = sink->readCompletes();
    ASSERT_EQ(1u, completes.size());
    EXPECT_EQ(42u, completes[0].transactionId);
    EXPECT_EQ(77u, completes[0].group);
    // One bad item makes both master results S_FALSE.
    EXPECT_EQ(S_FALSE, completes[0].masterQuality);
    EXPECT_EQ(S_FALSE, completes[0].masterError);
    EXPECT_EQ((std::vector<HRESULT> { S_OK, S_OK, OPC_E_INVALIDHANDLE }), completes[0].errors);
    EXPECT_EQ((std::vector<double> { 4, 1.33, -99999 }), completes[0].values);
    EXPECT_EQ(
        (std::vector<WORD> { OPC_QUALITY_GOOD, OPC_QUALITY_GOOD, OPC_QUALITY_BAD }), completes[0].qualities);
}

TEST_F(Group, everyAsyncReadCompletesWithMasterResultsOverItsItems)
{
    // Master quality and master error are HRESULTs: S_OK when every item is good (succeeded),
    // S_FALSE otherwise. A read whose items all failed still completes, or its client would wait
    // for the transaction for ever.
    auto group = addGroup(u"masters", TRUE, 100);
    const auto handles = inkAndDensity(group.get());
    // A third item that is made inactive below, to test reads that name only inactive items.
    const OPCHANDLE inactive = addItems(group.get(), { u"Sheet.Sheet101" })[0];
    HRESULT *errors = nullptr;
    ASSERT_EQ(S_OK, group->SetActiveState(1, const_cast<OPCHANDLE *>(&inactive), FALSE, &errors));
    TaskFree::array(errors);
    auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
    auto sink = advise(group.get());
    store_.StoreRecord(2, 1, 1, 150, 3, 4, 5);
    struct Case {
        const char *what;
        std::vector<OPCHANDLE> handles;
        HRESULT masterQuality;
        HRESULT masterError;
        std::vector<HRESULT> errors;
    };
    // Each case names the handles to read and the master results and per-item errors its
    // completion must carry.
    const Case cases[] = {
        { "all good", { handles[0], handles[1] }, S_OK, S_OK, { S_OK, S_OK } },
        { "one unknown", { handles[0], 1 }, S_FALSE, S_FALSE, { S_OK, OPC_E_INVALIDHANDLE } },
        { "all unknown", { 1, 12345 }, S_FALSE, S_FALSE, { OPC_E_INVALIDHANDLE, OPC_E_INVALIDHANDLE } },
        { "inactive only", { inactive }, S_FALSE, S_FALSE, { E_FAIL } },
    };
    DWORD transaction = 100;
    for (const Case &c : cases) {
        std::vector<OPCHANDLE> wanted = c.handles;
        DWORD cancelId = 0;
        // Each read gets a fresh transaction id (101, 102, ...), so every completion can be
        // matched to its own call.
        ASSERT_EQ(S_OK,
            async->Read(static_cast<DWORD>(wanted.size()), wanted.data(), ++transaction, &cancelId, &errors))
            << c.what;
        TaskFree::array(errors);
        ticks_.tickAll();
        const auto completes = sink->readCompletes();
        ASSERT_FALSE(completes.empty()) << c.what;
        EXPECT_EQ(transaction, completes.back().transactionId) << c.what;
        EXPECT_EQ(c.masterQuality, completes.back().masterQuality) << c.what;
        EXPECT_EQ(c.masterError, completes.back().masterError) << c.what;
        EXPECT_EQ(c.errors, completes.back().errors) << c.what;
    }
    // Every case produced exactly one completion, including the case where all handles were
    // unknown.
    EXPECT_EQ(std::size(cases), sink->readCompletes().size());
    // Subscription leaves out the inactive item, so the data changes that follow cover only good
    // items and report S_OK.
    runFor(120);
    ASSERT_FALSE(sink->dataChanges().empty());
    EXPECT_EQ(S_OK, sink->dataChanges().back().masterQuality);
}

namespace
{
// Two leaves: "Live" reads a value, "Silent" never answers, so its quality stays out of service.
class HalfSilentProgram final : public OpcProgram
{
public:
    void initAddressSpace(sOPC &server) override
    {
        server.AddLeaf(0, 1, OPC_READABLE, VT_R8, u"Live");
        server.AddLeaf(0, 2, OPC_READABLE, VT_R8, u"Silent");
    }
    bool readItem(const sOPCNode &node, VARIANT *value) override
    {
        // Only node 1 is given a value. For node 2, returning false leaves the item out of
        // service.
        if (node.id != 1)
            return false;
        value->vt = VT_R8;
        value->dblVal = 7.5;
        return true;
    }
    void writeItem(const sOPCNode &, const VARIANT &) override { }
};
} // namespace

TEST_F(Group, dataChangeMasterQualityIsFalseWhenAnItemIsNotGood)
{
    HalfSilentProgram program;
    sOPC server(&program, clock_, log_, ticks_);
    // A separate server runs on the same clock, log and ticks as the fixture, so the client and
    // group below belong to it rather than to server_.
    server.Run();
    ComPtr<IOPCServer> client;
    ASSERT_EQ(S_OK, server.createServerObject(IID_IOPCServer, reinterpret_cast<void **>(client.put())));
    // The group is created through this separate server's client instead of the fixture's server_.
    auto group = addGroup(u"half", TRUE, 100, nullptr, client.get());
    addItems(group.get(), { u"Live", u"Silent" });
    auto sink = advise(group.get());
    auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
    DWORD cancelId = 0;
    ASSERT_EQ(S_OK, async->Refresh2(OPC_DS_DEVICE, 5, &cancelId));
    ticks_.tickAll();
    const auto changes = sink->dataChanges();
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ((std::vector<WORD> { OPC_QUALITY_GOOD, OPC_QUALITY_OUT_OF_SERVICE }), changes[0].qualities);
    // The master quality is S_FALSE because the silent item is not good. The master error stays
    // S_OK because no item failed.
    EXPECT_EQ(S_FALSE, changes[0].masterQuality);
    EXPECT_EQ(S_OK, changes[0].masterError);
}

TEST_F(Group, asyncWriteReportsBadRightsAndCancelStopsTheCallback)
{
    auto group = addGroup(u"async", TRUE, 100);
    auto handles = inkAndDensity(group.get());
    auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
    auto sink = advise(group.get());
    VARIANT values[2];
    for (VARIANT &v : values) {
        VariantInit(&v);
        v.vt = VT_BSTR;
        // Both values are the string "9". The group must convert them, and it is the caller who
        // frees them below.
        v.bstrVal = SysAllocString(u"9");
    }
    DWORD cancelId = 0;
    HRESULT *errors = nullptr;
    // Both target items are readable only, so each write is refused with bad rights.
    ASSERT_EQ(S_OK, async->Write(2, handles.data(), values, 7, &cancelId, &errors));
    TaskFree::array(errors);
    for (VARIANT &v : values)
        VariantClear(&v); // the group keeps its own copy
    ticks_.tickAll();
    // Nothing was written, so no completion is made.
    EXPECT_TRUE(sink->writeCompletes().empty());

    DWORD refreshCancel = 0;
    // A refresh and a read are queued together; they get different cancel ids.
    ASSERT_EQ(S_OK, async->Refresh2(OPC_DS_DEVICE, 8, &refreshCancel));
    DWORD readCancel = 0;
    ASSERT_EQ(S_OK, async->Read(1, handles.data(), 9, &readCancel, &errors));
    TaskFree::array(errors);
    EXPECT_NE(refreshCancel, readCancel);
    EXPECT_EQ(S_OK, async->Cancel2(refreshCancel));
    // A cancel id works only once, and an unknown id fails.
    EXPECT_EQ(E_FAIL, async->Cancel2(refreshCancel));
    EXPECT_EQ(E_FAIL, async->Cancel2(12345));
    ticks_.tickAll();
    // The cancelled refresh sent no data change, while the read still completed with its own
    // transaction id.
    EXPECT_TRUE(sink->dataChanges().empty());
    ASSERT_EQ(1u, sink->readCompletes().size());
    EXPECT_EQ(9u, sink->readCompletes()[0].transactionId);
    // After the read completes its cancel id is gone too.
    EXPECT_EQ(E_FAIL, async->Cancel2(readCancel));
}

TEST_F(Group, refreshOnAnInactiveGroupFails)
{
    auto group = addGroup(u"refresh", FALSE, 100);
    auto handles = inkAndDensity(group.get());
    auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
    auto sink = advise(group.get());
    DWORD cancelId = 0;
    // Refresh2 fails on an inactive group, even though a callback is advised.
    EXPECT_EQ(E_FAIL, async->Refresh2(OPC_DS_CACHE, 3, &cancelId));

    auto state = query<IOPCGroupStateMgt>(group.get(), IID_IOPCGroupStateMgt);
    BOOL on = TRUE;
    DWORD revised = 0;
    state->SetState(nullptr, &revised, &on, nullptr, nullptr, nullptr, nullptr);
    HRESULT *errors = nullptr;
    // Both items become inactive, so the now active group has nothing to refresh.
    EXPECT_EQ(S_OK, group->SetActiveState(2, handles.data(), FALSE, &errors));
    TaskFree::array(errors);
    EXPECT_EQ(E_FAIL, async->Refresh2(OPC_DS_CACHE, 3, &cancelId)); // no active item
    // Only the first item (ink, client handle 1000) is made active again, so the refresh reports
    // only that item.
    EXPECT_EQ(S_OK, group->SetActiveState(1, handles.data(), TRUE, &errors));
    TaskFree::array(errors);
    ASSERT_EQ(S_OK, async->Refresh2(OPC_DS_DEVICE, 3, &cancelId));
    ticks_.tickAll();
    const auto changes = sink->dataChanges();
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ(3u, changes[0].transactionId);
    EXPECT_EQ((std::vector<OPCHANDLE> { 1000 }), changes[0].clientHandles);
    // A data source of 0 is neither cache nor device and is refused.
    EXPECT_EQ(E_INVALIDARG, async->Refresh2(static_cast<OPCDATASOURCE>(0), 3, &cancelId));
}

TEST_F(Group, dataChangesArriveOncePerUpdatePeriod)
{
    auto group = addGroup(u"subscribe", TRUE, 100);
    addItems(group.get(), { u"Density.Dens101" });
    auto sink = advise(group.get());
    // The store does not change: every period still reports the item, since
    // every subscription reads it anew.
    runFor(1200);
    const auto changes = sink->dataChanges();
    // 100 ms rate on a 20 ms tick: one change every 120 ms.
    EXPECT_EQ(10u, changes.size());
    for (const DataChange &change : changes) {
        // A subscription's data changes carry transaction id 0, unlike a refresh.
        EXPECT_EQ(0u, change.transactionId);
        EXPECT_EQ(77u, change.group);
        EXPECT_EQ(S_OK, change.masterError);
        EXPECT_EQ((std::vector<OPCHANDLE> { 1000 }), change.clientHandles);
        EXPECT_EQ(OPC_QUALITY_GOOD, change.qualities[0]);
    }
    for (std::size_t i = 1; i < changes.size(); ++i)
        EXPECT_EQ(120u * 10000u, changes[i].timestamps[0] - changes[i - 1].timestamps[0]);
}

TEST_F(Group, dataChangesFollowTheStore)
{
    // At a 50 ms rate, one change arrives in each 60 ms runFor below.
    auto group = addGroup(u"follow", TRUE, 50);
    auto handles = addItems(group.get(), { u"Density.Dens101", u"Diff.Diff101", u"Ink.Ink464" });
    auto sink = advise(group.get());
    for (int record = 1; record <= 5; ++record) {
        // Each record writes head 1 patch 1: density (100+record) in hundredths, diff -record, ink
        // record.
        store_.StoreRecord(record, 1, 1, 100 + record, -record, record, record);
        runFor(60);
        const auto changes = sink->dataChanges();
        ASSERT_EQ(static_cast<std::size_t>(record), changes.size());
        // For record 3, density 103 is reported as 1.03.
        EXPECT_DOUBLE_EQ((100 + record) / 100.0, changes.back().values[0]);
        EXPECT_DOUBLE_EQ(-record, changes.back().values[1]);
        // Ink464 is head 4 patch 64, which these records never touch, so it reads 0.
        EXPECT_DOUBLE_EQ(0, changes.back().values[2]);
    }
    // Disabled: no callbacks; inactive items are left out.
    auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
    EXPECT_EQ(S_OK, async->SetEnable(FALSE));
    BOOL enabled = TRUE;
    EXPECT_EQ(S_OK, async->GetEnable(&enabled));
    EXPECT_FALSE(enabled);
    runFor(200);
    // While callbacks are disabled the count stays at 5.
    EXPECT_EQ(5u, sink->dataChanges().size());
    EXPECT_EQ(S_OK, async->SetEnable(TRUE));
    HRESULT *errors = nullptr;
    // The density item is made inactive, so the next change covers only the other two items, with
    // client handles 1001 and 1002.
    EXPECT_EQ(S_OK, group->SetActiveState(1, handles.data(), FALSE, &errors));
    TaskFree::array(errors);
    runFor(60);
    ASSERT_EQ(6u, sink->dataChanges().size());
    EXPECT_EQ((std::vector<OPCHANDLE> { 1001, 1002 }), sink->dataChanges().back().clientHandles);
    // All items removed: the stopwatch stops, nothing more is reported.
    errors = nullptr;
    // All three handles go at once. The inactive item is still part of the group, so none of them
    // fails.
    EXPECT_EQ(S_OK, group->RemoveItems(3, handles.data(), &errors));
    TaskFree::array(errors);
    runFor(200);
    EXPECT_EQ(6u, sink->dataChanges().size());
}

TEST_F(Group, connectionPointAcceptsOneDataCallback)
{
    auto group = addGroup(u"cp", TRUE, 100);
    auto container = query<IConnectionPointContainer>(group.get(), IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> point;
    // The container has only a data callback point; the shutdown interface is not found.
    EXPECT_EQ(E_NOINTERFACE, container->FindConnectionPoint(IID_IOPCShutdown, point.put()));
    EXPECT_EQ(E_NOTIMPL, container->EnumConnectionPoints(nullptr));
    ASSERT_EQ(S_OK, container->FindConnectionPoint(IID_IOPCDataCallback, point.put()));
    ComPtr<IConnectionPointContainer> back;
    EXPECT_EQ(S_OK, point->GetConnectionPointContainer(back.put()));
    EXPECT_EQ(container.get(), back.get());

    ComPtr<TestShutdownSink> wrong(TestShutdownSink::create());
    DWORD cookie = 0;
    // A sink that does not implement IOPCDataCallback is refused.
    EXPECT_EQ(CONNECT_E_CANNOTCONNECT, point->Advise(static_cast<IOPCShutdown *>(wrong.get()), &cookie));
    ComPtr<TestDataSink> sink(TestDataSink::create());
    EXPECT_EQ(S_OK, point->Advise(static_cast<IOPCDataCallback *>(sink.get()), &cookie));
    DWORD second = 5;
    // The point takes one advise only; a second advise is refused and its cookie reset to 0.
    EXPECT_EQ(CONNECT_E_ADVISELIMIT, point->Advise(static_cast<IOPCDataCallback *>(sink.get()), &second));
    EXPECT_EQ(0u, second);
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    // Once the cookie has been unadvised, it is no longer known.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, point->Unadvise(cookie));
}

TEST_F(Group, cloneCopiesItemsWithNewHandles)
{
    auto group = addGroup(u"original", TRUE, 250);
    auto handles = inkAndDensity(group.get());
    auto state = query<IOPCGroupStateMgt>(group.get(), IID_IOPCGroupStateMgt);
    LPUNKNOWN clone = nullptr;
    // A clone cannot be returned as IOPCSyncIO. A name already in use, including the group's own,
    // is refused, and the output stays null.
    EXPECT_EQ(E_NOINTERFACE, state->CloneGroup(u"copy", IID_IOPCSyncIO, &clone));
    EXPECT_EQ(OPC_E_DUPLICATENAME, state->CloneGroup(u"original", IID_IOPCItemMgt, &clone));
    EXPECT_EQ(nullptr, clone);
    ASSERT_EQ(S_OK, state->CloneGroup(u"copy", IID_IOPCItemMgt, &clone));
    ComPtr<IOPCItemMgt> copy(static_cast<IOPCItemMgt *>(clone));
    // The clone counts as a second group of the same client.
    EXPECT_EQ(2, state_->groupCount());

    auto copyState = query<IOPCGroupStateMgt>(copy.get(), IID_IOPCGroupStateMgt);
    DWORD rate = 0;
    BOOL active = TRUE;
    LPWSTR name = nullptr;
    LONG bias = 0;
    FLOAT deadband = 0;
    DWORD locale = 0;
    OPCHANDLE client = 0;
    OPCHANDLE server = 0;
    ASSERT_EQ(S_OK, copyState->GetState(&rate, &active, &name, &bias, &deadband, &locale, &client, &server));
    EXPECT_EQ(250u, rate);
    // The clone starts inactive even though the original is active; its rate and client handle are
    // copied.
    EXPECT_FALSE(active);
    EXPECT_EQ("copy", text(name));
    EXPECT_EQ(77u, client);
    CoTaskMemFree(name);

    ComPtr<IEnumOPCItemAttributes> items;
    ASSERT_EQ(
        S_OK, copy->CreateEnumerator(IID_IEnumOPCItemAttributes, reinterpret_cast<LPUNKNOWN *>(items.put())));
    OPCITEMATTRIBUTES *attributes = nullptr;
    ULONG fetched = 0;
    EXPECT_EQ(S_OK, items->Next(2, &attributes, &fetched));
    for (ULONG i = 0; i < fetched; ++i) {
        // Each copied item gets a new server handle but keeps its client handle (1000, 1001).
        EXPECT_NE(handles[i], attributes[i].hServer);
        EXPECT_EQ(1000u + i, attributes[i].hClient);
        CoTaskMemFree(attributes[i].szItemID);
        CoTaskMemFree(attributes[i].szAccessPath);
    }
    TaskFree::array(attributes);
    // Handles of the original are not the clone's.
    HRESULT *errors = nullptr;
    // Server handles of the original are unknown to the clone.
    EXPECT_EQ(S_FALSE, copy->RemoveItems(1, handles.data(), &errors));
    EXPECT_EQ(OPC_E_INVALIDHANDLE, errors[0]);
    TaskFree::array(errors);
}

TEST_F(Group, failingCallbacksAreLoggedAndADeadClientIsLetGo)
{
    auto group = addGroup(u"dead", TRUE, 100);
    addItems(group.get(), { u"RGB.RGB101" });
    auto sink = advise(group.get());
    // A throwing sink is called once per 120 ms period, so 240 ms gives 2 calls, and each failure
    // is logged.
    sink->throwOnCall(true);
    runFor(240);
    EXPECT_EQ(2, sink->calls());
    EXPECT_EQ(2u, log_.lines().size());
    sink->throwOnCall(false);
    sink->failWith(E_FAIL); // an ordinary failure: logged, the sink stays
    runFor(600);
    // 600 ms more at 120 ms per change adds 5 calls, 7 in all. E_FAIL never releases the sink.
    EXPECT_EQ(7, sink->calls());
    sink->failWith(HRESULT_RPC_S_SERVER_UNAVAILABLE);
    runFor(1200);
    // Three "client gone" failures in a row, then the sink is released.
    EXPECT_EQ(10, sink->calls());
    const auto lines = log_.lines();
    EXPECT_NE(std::string::npos, lines.back().find("released"));
    auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
    DWORD cancelId = 0;
    // With the sink released, async calls report no connection again.
    EXPECT_EQ(CONNECT_E_NOCONNECTION, async->Refresh2(OPC_DS_CACHE, 1, &cancelId));
}

TEST_F(Group, aClientReleasingEverythingLeavesNothingAlive)
{
    {
        auto group = addGroup(u"a", TRUE, 100);
        auto handles = inkAndDensity(group.get());
        auto sink = advise(group.get());
        auto async = query<IOPCAsyncIO2>(group.get(), IID_IOPCAsyncIO2);
        DWORD cancelId = 0;
        HRESULT *errors = nullptr;
        // The read is never ticked, so it is still queued when everything is released below.
        ASSERT_EQ(S_OK, async->Read(2, handles.data(), 1, &cancelId, &errors)); // still queued at the end
        TaskFree::array(errors);
        auto other = addGroup(u"b", TRUE, 100);
        addItems(other.get(), { u"Sheet.Sheet101" });
        advise(other.get());
        // Each group is attached to the tick source.
        EXPECT_EQ(2, ticks_.attachedCount());
    }
    // The client still holds the server object, which holds the groups.
    EXPECT_EQ(2, ticks_.attachedCount());
    server_.reset();
    // Releasing the server object releases its groups, detaches them from the tick source and
    // frees every test COM object, even with the read still queued.
    EXPECT_EQ(0, ticks_.attachedCount());
    EXPECT_EQ(0, TestComObject::alive());
    EXPECT_EQ(0, state_->clientCount());
}

TEST_F(Group, everyLeafReadsItsPlaneHeadAndPatch)
{
    auto group = addGroup(u"planes", TRUE, 100);
    auto sync = query<IOPCSyncIO>(group.get(), IID_IOPCSyncIO);
    struct Case {
        int head;
        int patch;
    };
    for (const Case c : { Case { 2, 7 }, Case { 1, 1 }, Case { 4, 64 }, Case { 3, 33 } }) {
        // An item number is 100 times the head plus the patch; head 2 patch 7 gives "207".
        const std::string n = std::to_string(100 * c.head + c.patch);
        const std::u16string id(n.begin(), n.end());
        // Items from earlier rounds stay in the group; each round adds five new ones and reads
        // only those.
        auto handles = addItems(group.get(),
            { u"Ink.Ink" + id, u"Sheet.Sheet" + id, u"Density.Dens" + id, u"Diff.Diff" + id,
                u"RGB.RGB" + id });
        store_.StoreRecord(3, c.head, c.patch, 145, -12, 1234, 65280);
        OPCITEMSTATE *states = nullptr;
        HRESULT *errors = nullptr;
        ASSERT_EQ(S_OK, sync->Read(OPC_DS_DEVICE, 5, handles.data(), &states, &errors));
        // The expected values follow the order of the items: ink, sheet, density (145 hundredths),
        // diff, RGB.
        const double expected[] = { 3, 1234, 1.45, -12, 65280 };
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(VT_R8, states[i].vDataValue.vt);
            EXPECT_DOUBLE_EQ(expected[i], states[i].vDataValue.dblVal) << n << " plane " << i;
        }
        TaskFree::states(states, 5);
        TaskFree::array(errors);
        // "CLEAR" empties the store: every item reads 0.
        store_.ClearStore();
        ASSERT_EQ(S_OK, sync->Read(OPC_DS_DEVICE, 5, handles.data(), &states, &errors));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(0.0, states[i].vDataValue.dblVal);
        TaskFree::states(states, 5);
        TaskFree::array(errors);
    }
}

TEST_F(Group, aRemovedGroupOutlivesItsServerObject)
{
    OPCHANDLE handle = 0;
    auto group = addGroup(u"kept", TRUE, 100, &handle);
    addItems(group.get(), { u"Ink.Ink101" });
    auto sink = advise(group.get());
    // Removing the group from the server does not stop it while the client still holds it.
    EXPECT_EQ(S_OK, server_->RemoveGroup(handle, FALSE));
    server_.reset();
    EXPECT_EQ(0, state_->clientCount());
    runFor(240);
    // The group keeps sending data changes after the server object is gone: 240 ms gives 2
    // changes.
    EXPECT_EQ(2u, sink->dataChanges().size());
    auto sync = query<IOPCSyncIO>(group.get(), IID_IOPCSyncIO);
    OPCHANDLE handles[] = { 1 };
    OPCITEMSTATE *states = nullptr;
    HRESULT *errors = nullptr;
    // Handle 1 is never issued, so the read still answers, but with S_FALSE.
    EXPECT_EQ(S_FALSE, sync->Read(OPC_DS_DEVICE, 1, handles, &states, &errors));
    TaskFree::states(states, 1);
    TaskFree::array(errors);
}
