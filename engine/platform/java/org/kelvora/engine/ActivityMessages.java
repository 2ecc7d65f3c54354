package org.kelvora.engine;

/**
 * The way back from the activity to the game: a message to the first active object of a name,
 * such as sendMessage("AdsManager", "OnRewardedVideoAdDismissed", ""). Safe from any thread; the
 * game runs it on its main thread at the start of its next frame. The native side registers the
 * method when the game's library sets up its activity bridge.
 */
public final class ActivityMessages {
  private ActivityMessages() {}

  public static native void sendMessage(String objectName, String methodName, String argument);
}
