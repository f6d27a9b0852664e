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

  // One write-back at a time (IDBFS warns of, and does extra work for, two at once); a change
  // during one is written by one more right after it. A write-back lists the files when it
  // starts and reads them once the store has answered, so a file the game removed or renamed in
  // between (the battle journal at the battle's end) fails it with "FS error": it is simply
  // written again from the files as they are now. Only a store that fails three times running
  // is reported. keeplineStore(done) calls done(error) once a write-back begun after the call
  // has ended.
  var writing = false, again = false, failures = 0, waiting = [];
  Module.keeplineStored = 0;   // finished write-backs, for tests
  Module.keeplineRewritten = 0;  // write-backs done again after a failure, for tests
  function writeBack() {
    writing = true;
    again = false;
    var callers = waiting;
    waiting = [];
    FS.syncfs(false, function (err) {
      writing = false;
      if (err && ++failures < 3) {
        waiting = callers.concat(waiting);
        again = true;
        Module.keeplineRewritten++;
      } else {
        if (err) console.warn('keepline: the saved files cannot be stored (' + err + ')');
        failures = 0;
        Module.keeplineStored++;
        callers.forEach(function (done) { done(err); });
      }
      if (again) writeBack();
    });
  }
  Module.keeplineStore = function (done) {
    if (done) waiting.push(done);
    if (writing)
      again = true;
    else
      writeBack();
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
