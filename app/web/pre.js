// Runs inside keepline.js before the game starts: the game's saved files on the browser's
// IndexedDB file system. The data directory is loaded from the store before main() (the run
// waits for it), and written back after each file the game replaces (the engine calls
// Module.keeplineStore through its data directory's change listener). A hidden page is the
// game's focus loss.
(function () {
  var dataDir = '/keepline-data';
  Module.arguments = (Module.arguments || []).concat(['--data-dir', dataDir, '--log', '-']);

  Module.preRun = [].concat(Module.preRun || []);
  Module.preRun.push(function () {
    FS.mkdir(dataDir);
    FS.mount(IDBFS, {}, dataDir);
    addRunDependency('keepline-data');
    FS.syncfs(true, function (err) {
      // A store that cannot be read (private mode, no quota) still lets the game run; its
      // progress then lasts only as long as the page.
      if (err) console.warn('keepline: the saved files cannot be read (' + err + '); progress is not kept');
      removeRunDependency('keepline-data');
    });
  });

  // One write-back at a time; a change during one is written by one more right after it.
  var writing = false, again = false;
  Module.keeplineStored = 0;  // finished write-backs, for tests
  Module.keeplineStore = function () {
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (err) {
      writing = false;
      if (err) console.warn('keepline: the saved files cannot be stored (' + err + ')');
      Module.keeplineStored++;
      if (again) {
        again = false;
        Module.keeplineStore();
      }
    });
  };
  Module.keeplineStoring = function () { return writing || again; };

  // A hidden page runs no frames: the game hears of it here, saves, and the store is written.
  function hidden() {
    if (Module.calledRun && Module._keepline_hidden) Module._keepline_hidden();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') hidden();
  });
  window.addEventListener('pagehide', hidden);
})();
