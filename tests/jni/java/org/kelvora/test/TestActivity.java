package org.kelvora.test;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import org.kelvora.engine.ActivityMessages;

/** An activity as the game sees one: ad methods that answer from a fake network, and a log. */
public class TestActivity {
  public static TestActivity current;

  private static final List<String> log = new ArrayList<>();
  private String readyNetwork = "";

  public static synchronized void record(String line) {
    log.add(line);
  }

  /** The log so far as UTF-8, one entry a line: Java's own encoder, not the bridge's. */
  public static synchronized byte[] takeLog() {
    String out = String.join("\n", log);
    log.clear();
    return out.getBytes(StandardCharsets.UTF_8);
  }

  public static void open(String readyNetwork) {
    TestActivity a = new TestActivity();
    a.readyNetwork = readyNetwork;
    current = a;
  }

  public static void close() {
    current = null;
  }

  private static Thread lastCaller;

  public void removeSlash() {
    lastCaller = Thread.currentThread();
    record("removeSlash on " + (lastCaller.getName().equals("main") ? "main" : "another thread"));
  }

  public static boolean lastCallerAlive() {
    return lastCaller != null && lastCaller.isAlive();
  }

  public void initAds(String config) {
    record("initAds " + config);
  }

  public void refresh(String config) {
    record("refresh " + config);
  }

  public boolean isRewardedVideoAdReady(String network, int index) {
    record("isRewardedVideoAdReady " + network + " " + index);
    return network.equals(readyNetwork);
  }

  // The network reports from a thread of its own, as ad SDKs do: the reward, then the dismissal.
  public void showRewardedVideoAd(String network, int index) {
    record("showRewardedVideoAd " + network + " " + index);
    Thread sdk = new Thread(() -> {
      ActivityMessages.sendMessage("AdsManager", "OnRewardedVideoAdDidRewardUser", network);
      ActivityMessages.sendMessage("AdsManager", "OnRewardedVideoAdDismissed", network);
    }, "ad-network");
    sdk.start();
  }

  public void mixed(String text, int number, boolean flag) {
    record("mixed " + text + " " + text.length() + " " + number + " " + flag);
  }

  public boolean isBannerAdShown() {
    throw new IllegalStateException("banner service gone");
  }

  public void customEvent(String id, String data) {
    throw new UnsupportedOperationException("no analytics for " + id);
  }
}
