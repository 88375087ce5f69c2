/*
 * Returns one login session, a function-local static created on first call.
 */
#include "LoginSession.h"

namespace tintor
{

LoginSession &CurrentLogin()
{
    static LoginSession session;
    return session;
}

} // namespace tintor
