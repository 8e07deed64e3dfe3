// Before main: the data folder is the page's database (IndexedDB), read into
// memory first; every save copies it back. Assets and decks are preloaded.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.VANTOREL_DATA_DIR = "/data";
  ENV.VANTOREL_ASSETS_DIR = "/assets";
  ENV.VANTOREL_CARDDECKS_DIR = "/decks";
  ENV.VANTOREL_SERVER = location.origin;
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("vantorel-data");
  FS.syncfs(true, function (err) {
    if (err) console.log("[Warning] Data folder: cannot read the saved data: " + err);
    removeRunDependency("vantorel-data");
  });
  // A site that is not installed may lose its storage under pressure unless it asks.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
});

// The page's threads run this script too: only the page itself has a document.
if (typeof document !== "undefined") (function () {
  var saving = false, again = false;
  // One copy at a time; a save asked for meanwhile runs once that one ends.
  Module.vantorelSave = function () {
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) console.log("[Error] Data folder: cannot save: " + err);
      if (again) { again = false; Module.vantorelSave(); }
    });
  };
  // The game's saves: after the current task (a frame), several in one.
  var soon = false;
  Module.vantorelSaveSoon = function () {
    if (soon) return;
    soon = true;
    setTimeout(function () { soon = false; Module.vantorelSave(); }, 0);
  };
  function leave() {
    if (!Module.calledRun || !Module._vantorel_flush) return;
    Module._vantorel_flush();
    Module.vantorelSave();
  }
  addEventListener("pagehide", leave);
  document.addEventListener("visibilitychange", function () { if (document.visibilityState === "hidden") leave(); });
})();
