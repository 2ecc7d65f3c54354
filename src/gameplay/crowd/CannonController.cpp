/*
 * Turns mouse input into sideways movement and a stream of bots. A press fires at once, and while
 * the button is held a countdown fires again whenever it runs out. The castle and defender code
 * set over, after which input is ignored.
 */
#include "gameplay/crowd/CannonController.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/input/Input.h"
#include "engine/reflect/Handles.h"
#include "gameplay/crowd/AudioManager.h"

KV_DESCRIBE(CannonController, "CannonController", engine::Component) {
  type.Field("A", &CannonController::A);
  type.Field("Bots", &CannonController::Bots);
  type.Field("time", &CannonController::time);
  type.Field("thistime", &CannonController::thistime);
  type.Field("point", &CannonController::point);
  type.Field("over", &CannonController::over);
  type.Field("direction", &CannonController::direction);
  type.Op("sendabot", &CannonController::sendabot);
}

void CannonController::OnCreate() {
  if (!instance) instance = this;
}

void CannonController::OnStart() {
  time = 0.35f;
  thistime = 0.35f;
  over_ = true;
}

void CannonController::OnUpdate() {
  using engine::Input;
  if (over) {
    // Reached when over was set without a failure report, as after a win; clearing over_ also
    // keeps a late defender from reporting a loss.
    if (over_) {
      engine::Log::Info("+++++++++++++++++++++++++");
      over_ = false;
    }
    return;
  }
  if (Input::GetMouseButtonDown(0)) sendabot();
  if (Input::GetMouseButton(0)) {
    // An axis value of 0.5 gives a step of about 0.087; a value of 3 would give 0.52 and is cut to
    // 0.2.
    A = std::clamp(Input::GetAxis("Mouse X") * 10.f * 0.017453292f, -0.2f, 0.2f);
    direction.x += A;
    glm::vec3 p = transform()->position();
    p.x = std::clamp(direction.x, -1.13f, 1.13f);
    transform()->SetPosition(p);
    thistime -= engine::Time::deltaTime;
    if (thistime < 0) {
      // Restarts from the full interval, so a long frame yields one held shot, not several.
      thistime = time;
      sendabot();
    }
  }
  if (Input::GetMouseButtonUp(0)) thistime = time;
}

void CannonController::sendabot() {
  if (AudioManager* audio = AudioManager::instance.get()) audio->Play("pop");
  if (!Bots || !point) {
    engine::Log::Error("CannonController on \"" + gameObject()->name() +
                       "\" cannot fire: set its Bots template and its point object");
    return;
  }
  SpawnCopy(Bots, point->transform()->position());
}

void CannonController::OnTriggerEnter(engine::GameObject* other) {
  if (other->CompareTag("RedBot")) engine::Log::Info("game close");
}
