#include "refhost/services/envelope_functions.h"

#include "refhost/services/zero_stub.h"

namespace refhost {

namespace {

double evaluate(LWEnvelopeID env, LWTime time) {
    return env ? reinterpret_cast<const Envelope*>(env)->evaluate(time) : 0.0;
}

int envAge(LWEnvelopeID) {
    return 0; // scene envelopes do not change while the host serves them
}

LWEnvelopeFuncs makeTable() {
    using EF = LWEnvelopeFuncs;
    EF t{};
    stubOut(t.create);
    stubOut(t.destroy);
    stubOut(t.createGroup);
    stubOut(t.destroyGroup);
    stubOut(t.copy);
    stubOut(t.load);
    stubOut(t.save);
    stubOut(t.edit);
    stubOut(t.createKey);
    stubOut(t.destroyKey);
    stubOut(t.findKey);
    stubOut(t.nextKey);
    stubOut(t.prevKey);
    stubOut(t.keySet);
    stubOut(t.keyGet);
    stubOut(t.setEnvEvent);
    stubOut(t.egSet);
    stubOut(t.egGet);
    t.evaluate = evaluate;
    t.envAge = envAge;
    return t;
}

LWEnvelopeFuncs table = makeTable();

} // namespace

LWEnvelopeID envelopeHandle(const Envelope& envelope) {
    return reinterpret_cast<LWEnvelopeID>(const_cast<Envelope*>(&envelope));
}

LWEnvelopeFuncs* envelopeFunctionsTable() {
    return &table;
}

} // namespace refhost
