/*
 * Function-local statics hold one flags object and one login session.
 */
#include "ProcessFlags.h"

namespace tintor {

ProcessFlags &Flags()
{
    static ProcessFlags flags;
    return flags;
}

LoginSession &CurrentLogin()
{
    static LoginSession session;
    return session;
}

} // namespace tintor
