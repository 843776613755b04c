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
    EF t = stubTable<EF>(&EF::create, &EF::destroy, &EF::createGroup, &EF::destroyGroup, &EF::copy,
                         &EF::load, &EF::save, &EF::edit, &EF::createKey, &EF::destroyKey,
                         &EF::findKey, &EF::nextKey, &EF::prevKey, &EF::keySet, &EF::keyGet,
                         &EF::setEnvEvent, &EF::egSet, &EF::egGet);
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
