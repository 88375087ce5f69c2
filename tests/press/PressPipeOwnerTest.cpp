// The press output talks only to an OPC server of its own user.
#include "LocalPipeTransport.h"
#include "PressSender.h"
#include "PressTestSupport.h"
#include "tests/common/OtherUserListener.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tintor;
using tintor::test::OtherUserListener;

namespace
{

// The other user's listener sits on a path in a shared directory. It must receive no bytes from a
// direct call or from a record send, and the record stays in the sender's backlog.
TEST(PressPipeOwner, AnotherUsersListenerGetsNothing)
{
    if (!OtherUserListener::possible())
        GTEST_SKIP() << "a listener of another user needs root to start";
    QTemporaryDir shared;
    // Mode 0777 lets a process of another user create its socket inside the temporary directory.
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QString path = shared.filePath("TintorOPCPipe");
    OtherUserListener other(path);
    ASSERT_TRUE(other.listening());

    SteadyPressClock clock;
    LocalPipeTransport transport(path, clock, 10000);
    const PipeCallResult result = transport.call("REFERESH");
    // The call raises rather than reaching the listener, and its error text contains "nobody".
    EXPECT_EQ(result.outcome, PipeCallResult::Outcome::Raised);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("nobody"))) << result.errorText.toStdString();
    EXPECT_EQ(other.nextConnectionBytes(), 0);

    PressSender sender(transport, clock);
    sender.setOptions(test::opcOptions());
    // A record that fails the owner check still gets no byte through to the other user's listener.
    sender.SendPressRecord(3, 2, 7, 145, -12, 1234, 65280);
    EXPECT_EQ(other.nextConnectionBytes(), 0);
    EXPECT_FALSE(sender.connectedShown());
    EXPECT_TRUE(sender.errorText().contains(QStringLiteral("nobody"))) << sender.errorText().toStdString();
    EXPECT_EQ(sender.keptRecordCount(), 1u); // kept for a server of our own
}

} // namespace
