/*
 * Turns its object about the y axis, scaling each step by the frame's duration so speed does not
 * follow frame rate.
 */
#include "Beacon.h"

#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"

KV_DESCRIBE(Beacon, "TinyGame.Beacon", engine::Component) {
  type.Field("degreesPerSecond", &Beacon::degreesPerSecond);
}

void Beacon::OnUpdate() {
  engine::Transform* t = gameObject()->transform();
  glm::vec3 angles = t->localEulerAngles();
  angles.y += degreesPerSecond * engine::Time::deltaTime;
  t->SetLocalEulerAngles(angles);
}
