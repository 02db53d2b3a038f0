#pragma once
// A replicated component with a field of every kind, shared by the network
// fuzzers and their seed writer.

#include "engine/net/net_behaviour.h"

namespace tp::net::fuzzing {

class FuzzProbe : public NetworkBehaviour {
public:
    SyncVar<int32_t> number{this};
    SyncVar<float> real{this};
    SyncVar<bool> flag{this};
    SyncText name{this, 32};
    SyncVar<NetColor> colour{this};
    SyncVar<Vec3> place{this};
    SyncVar<std::vector<std::string>> words{this};
    SyncVar<uint64_t> big{this};
    SyncRef other{this};
};

}  // namespace tp::net::fuzzing
