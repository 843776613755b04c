// "Animation Envelopes": the envelopes of the scene's surface channels, evaluated at a time. The
// module reads envelopes only (creation, editing and keys answer nothing).
#pragma once

#include "framework/host/lwenvel.h"
#include "refhost/motion/envelope.h"

namespace refhost {

// The handle of `envelope`: valid while the envelope (a channel of a surface of the current
// scene) lives. Handles are trusted as the host trusts them: only pass ones this host handed out.
LWEnvelopeID envelopeHandle(const Envelope& envelope);

// The table: evaluate answers the envelope's value at a time in seconds (0 for a null handle);
// every other operation answers its neutral value. Evaluation reads only: any thread.
LWEnvelopeFuncs* envelopeFunctionsTable();

} // namespace refhost
