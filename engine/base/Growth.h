#pragma once
#include <cstddef>

namespace engine {

/// Makes room for one more element in a list that only ever grows to the size of a scene (the
/// objects, colliders and agents of a crowd): by a quarter (or `1 / share`) rather than doubling,
/// so that such a list keeps less spare room at rest and needs less while it moves to its new
/// block.
template <class Vec>
void ReserveOneMore(Vec& v, size_t share = 4) {
  const size_t cap = v.capacity();
  if (v.size() == cap) v.reserve(cap + cap / share + 16);
}

}  // namespace engine
