// The page around the program: the stage the picture is scaled into, the drawing folder in the
// browser's storage, the speaker, the buttons and links under the picture, and the exit notice.
// It sets up Module before quorvantis.js loads; the web machine reaches it as Module.quorvantis.
"use strict";
(function () {
  const Folder = "/drawings";
  const DataFiles = ["quorvant.dat", "quorvant.hlp"];
  // Pictures the page numbers (the F12 key's snapshots, prints): a number is never taken twice,
  // another tab's included. Every other file of the folder is a drawing.
  const NumberedName = /^(quorvantis-(?:print-)?)([0-9]{3})(\.png)$/;
  const MessageMs = 3000;
  // The speaker's loudness, and how many of its last steps are kept.
  const SpeakerGain = 0.08;
  const PlayedSteps = 1000;

  const $ = id => document.getElementById(id);
  const canvas = $("screen");
  const stage = $("stage");
  const consoleLines = [];
  let messageTimer = 0;

  const page = {
    canvas,
    stage,
    context: canvas.getContext("2d", { alpha: false }),
    wake: null,
    framesShown: 0,
    firstFrameMs: null,
    ended: null,
    speaker: {
      context: null,
      oscillator: null,
      gain: null,
      until: 0, // the moment of the audio clock up to which the tones are laid
      hertz: 0,
      // The last steps the speaker made, one [hertz, ms] a Delay (0 Hz silent), as the replay
      // tool's `tones` lists them.
      played: [],
      tone(hertz) {
        this.hertz = hertz;
        if (!this.context) return;
        const at = Math.max(this.until, this.context.currentTime);
        this.until = at;
        if (hertz > 0) this.oscillator.frequency.setValueAtTime(hertz, at);
        this.gain.gain.setValueAtTime(hertz > 0 ? SpeakerGain : 0, at);
      },
      advance(ms) {
        this.played.push([this.hertz, ms]);
        if (this.played.length > PlayedSteps) this.played.shift();
        if (!this.context) return;
        this.until = Math.max(this.until, this.context.currentTime) + ms / 1000;
      },
    },
    layouts: 0, // how often the picture was laid out
    failure: null, // why the program could not start
    // File name -> modification time of each file of the folder as the storage has it (stored
    // by this tab or taken from another); a file whose time differs was changed here since.
    known: new Map(),
    syncing: false, // changes of this tab on their way to the storage
  };
  window.quorvantis = page;

  // ---- The picture: each column a whole number of device pixels, as large as the stage allows ----
  // The width is 640 k device pixels for the largest whole k whose picture fits the stage with at
  // most 5 % off the 4:3 height (rows may be uneven; columns never are, so a stereogram's dots
  // line up). Where not even one device pixel a column fits (a stage under 640 device pixels
  // wide), the picture shrinks to the stage at 4:3. The edges fall on whole device pixels.
  const ShapeSlack = 0.05;
  let laidOutRatio = 0;
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    // The stage's own size, which may end within a device pixel (the bar's height is the
    // font's): the picture stays inside it.
    const box = stage.getBoundingClientRect();
    const width = Math.floor(box.width * ratio + 1e-6);
    const height = Math.floor(box.height * ratio + 1e-6);
    const k = Math.floor(Math.min(width / 640, height / (480 * (1 - ShapeSlack))));
    let w, h;
    if (k >= 1) {
      w = 640 * k;
      h = Math.min(480 * k, height);
    } else {
      const scale = Math.min(width / 640, height / 480);
      w = Math.max(1, Math.floor(640 * scale));
      h = Math.max(1, Math.floor(480 * scale));
    }
    canvas.style.width = w / ratio + "px";
    canvas.style.height = h / ratio + "px";
    canvas.style.left = Math.floor((width - w) / 2) / ratio + "px";
    canvas.style.top = Math.floor((height - h) / 2) / ratio + "px";
    laidOutRatio = ratio;
    page.layouts++;
  }
  // Again whenever the stage changes size (the window, full screen, the bar under the picture
  // growing by a line) and whenever the pixel ratio changes without a resize (the window moved
  // to a screen of another scale, told by the observer's device-pixel box or the resolution
  // query where the browser reports it, and seen within half a second where it does not).
  if (window.ResizeObserver) {
    const observer = new ResizeObserver(layout);
    try {
      observer.observe(stage, { box: "device-pixel-content-box" });
    } catch (e) {
      observer.observe(stage);
    }
  }
  window.addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
  (function watchRatio() {
    if (!window.matchMedia) return;
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    const changed = () => {
      query.removeEventListener("change", changed);
      layout();
      watchRatio();
    };
    query.addEventListener("change", changed);
  })();
  setInterval(() => {
    if ((window.devicePixelRatio || 1) !== laidOutRatio) layout();
  }, 500);
  layout();

  page.frameShown = function () {
    if (page.framesShown++ === 0) page.firstFrameMs = performance.now();
  };

  page.toggleFullscreen = function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  };

  page.showMessage = function (text) {
    const line = $("message");
    line.textContent = text;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => (line.textContent = ""), MessageMs);
  };

  // ---- The speaker: started on the first gesture, as browsers require ----
  function startSpeaker() {
    const speaker = page.speaker;
    if (speaker.context) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    speaker.context = new Context();
    speaker.oscillator = speaker.context.createOscillator();
    speaker.oscillator.type = "square";
    speaker.gain = speaker.context.createGain();
    speaker.gain.gain.value = 0;
    speaker.oscillator.connect(speaker.gain).connect(speaker.context.destination);
    speaker.oscillator.start();
  }
  window.addEventListener("pointerdown", startSpeaker, true);
  window.addEventListener("keydown", startSpeaker, true);

  // ---- The drawing folder ----
  // The program's folder is in memory; its files are kept in the browser's storage, one record a
  // file (folder_store.js), shared with the page's other tabs. What this tab changes is stored
  // file by file; what another tab stores comes into this tab's folder.
  const store = window.QuorvantisFolderStore;
  let stored = false; // whether the storage could be opened
  let storing = Promise.resolve();
  let waiting = 0;
  // Files this tab changed that are on their way to the storage: another tab's change of one of
  // them meanwhile is not taken over it.
  const pending = new Set();
  const path = name => Folder + "/" + name;

  function fileTimes() {
    const times = new Map();
    for (const name of FS.readdir(Folder)) {
      if (name.startsWith(".")) continue; // "." and "..", and the writer's temporary files
      const stat = FS.stat(path(name));
      if (FS.isFile(stat.mode)) times.set(name, stat.mtime.getTime());
    }
    return times;
  }
  function localTime(name) {
    try {
      const stat = FS.stat(path(name));
      return FS.isFile(stat.mode) ? stat.mtime.getTime() : undefined;
    } catch (e) {
      return undefined;
    }
  }
  const isKept = name => !DataFiles.includes(name) && !name.startsWith(".");

  // Storage work one step after the other, in the order of the changes.
  function queue(step) {
    ++waiting;
    page.syncing = true;
    const next = storing.then(step).catch(() =>
      page.showMessage("could not keep the drawings in the browser's storage")
    );
    storing = next.then(() => {
      if (--waiting === 0) page.syncing = false;
    });
    return next;
  }

  // A file of the folder as the storage has it: written with the stored time, which is then the
  // known one.
  function takeFile(name, file) {
    FS.writeFile(path(name), file.bytes);
    FS.utime(path(name), file.time, file.time);
    page.known.set(name, localTime(name));
  }

  // A change another tab made: taken unless this tab changed the file itself since (then its own
  // store decides, as with two programs writing one disk's file).
  function takeChange(message) {
    if (!message || typeof message.name !== "string") return;
    const name = message.name;
    if (!isKept(name) || name.includes("/") || name.length === 0) return;
    if (pending.has(name) || localTime(name) !== page.known.get(name)) return;
    if (message.removed) {
      if (localTime(name) !== undefined) FS.unlink(path(name));
      page.known.delete(name);
      folderChanged();
      return;
    }
    store.read(name).then(file => {
      if (!file || pending.has(name) || localTime(name) !== page.known.get(name)) return;
      takeFile(name, file);
      folderChanged();
    }).catch(() => {});
  }

  // The first number free both in this folder and in the storage, for a numbered picture whose
  // name another tab took meanwhile; null when all 999 are taken.
  async function freeNumberedName(prefix, suffix) {
    for (let n = 1; n <= 999; ++n) {
      const name = prefix + String(n).padStart(3, "0") + suffix;
      if (localTime(name) === undefined && !FS.analyzePath(path(name)).exists &&
          !(await store.has(name))) {
        return name;
      }
    }
    return null;
  }

  // Stores one file this tab changed, which is pending until then. A drawing replaces the stored
  // one of its name (the later Save is kept); a numbered picture never does: it takes the next
  // free number instead, and is renamed so in the folder.
  async function storeFile(name, time) {
    let now = name;
    try {
      let bytes;
      try {
        bytes = FS.readFile(path(name));
      } catch (e) {
        return; // gone again meanwhile
      }
      const numbered = NumberedName.exec(name);
      if (!numbered) {
        await store.put(name, bytes, time);
        return;
      }
      while (!(await store.add(now, bytes, time))) {
        if (localTime(now) !== time) return; // written again meanwhile: the next look stores it
        const next = await freeNumberedName(numbered[1], numbered[3]);
        if (next === null) {
          page.showMessage("could not keep " + now + ": every number is taken");
          return;
        }
        const given = now;
        FS.rename(path(given), path(next));
        pending.delete(given);
        pending.add(next);
        page.known.delete(given);
        time = localTime(next);
        page.known.set(next, time);
        renamed(given, next);
        now = next;
        // The name given up is another tab's file: it comes into this folder too.
        takeChange({ name: given });
      }
    } finally {
      pending.delete(now);
    }
  }

  // Files written or removed since the last look go to the storage, each on its own; the newest
  // drawing among them is offered. Resolves once they are stored.
  page.watchFolder = function () {
    let times;
    try {
      times = fileTimes();
    } catch (e) {
      return Promise.resolve();
    }
    const changed = [];
    let newest = null;
    for (const [name, time] of times) {
      if (page.known.get(name) === time) continue;
      page.known.set(name, time);
      if (!isKept(name)) continue;
      changed.push([name, time]);
      if (!NumberedName.test(name) && (newest === null || time >= times.get(newest))) newest = name;
    }
    const removed = [];
    for (const [name, time] of page.known) {
      if (times.has(name)) continue;
      page.known.delete(name);
      if (isKept(name)) removed.push([name, time]);
    }
    if (newest !== null) offer($("download-drawing"), newest, "Download " + newest);
    if (changed.length === 0 && removed.length === 0) return storing;
    folderChanged();
    if (!stored) return storing;
    for (const [name] of changed) pending.add(name);
    return queue(async () => {
      try {
        for (const [name, time] of changed) await storeFile(name, time);
        for (const [name, time] of removed) await store.remove(name, time);
      } finally {
        for (const [name] of changed) pending.delete(name); // those a failure left
        folderChanged();
      }
    });
  };

  // A file of the folder removed, from the drawings list: from the storage only if it is still
  // the file this tab knows. Resolves to what to tell the user.
  page.removeFile = function (name) {
    page.watchFolder();
    return queue(async () => {
      const time = page.known.get(name);
      if (time === undefined) return name + " is no longer in the folder";
      const outcome = stored ? await store.remove(name, time) : "removed";
      if (outcome === "changed") {
        takeChange({ name });
        return name + " was saved again in another tab meanwhile: it was kept";
      }
      if (localTime(name) === time) FS.unlink(path(name));
      page.known.delete(name);
      for (const link of [$("download-drawing"), $("download-snapshot")]) {
        if (link.dataset.file === name) link.hidden = true;
      }
      folderChanged();
      return name + " was deleted";
    });
  };

  // The files the drawings list shows: every file of the folder but the icon and help files.
  page.folderFiles = function () {
    let names;
    try {
      names = [...fileTimes().keys()].filter(isKept).sort();
    } catch (e) {
      return [];
    }
    return names.map(name => ({ name, size: FS.stat(path(name)).size }));
  };

  function folderChanged() {
    if (page.onFolderChanged) page.onFolderChanged();
  }

  // A link that downloads a file of the folder as it is when clicked.
  page.linkFile = function (link, name) {
    link.dataset.file = name;
    link.download = name;
    link.addEventListener("click", () => {
      let bytes;
      try {
        bytes = FS.readFile(path(link.dataset.file));
      } catch (e) {
        page.showMessage("the file " + link.dataset.file + " is no longer in the folder");
        link.removeAttribute("href");
        return;
      }
      if (link.href) URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(new Blob([bytes]));
    });
  };
  function offer(link, name, label) {
    link.dataset.file = name;
    link.download = name;
    link.textContent = label;
    link.hidden = false;
  }
  for (const link of [$("download-drawing"), $("download-snapshot")]) {
    page.linkFile(link, link.dataset.file || "");
  }
  // A numbered picture given the next number: the link and the line under the picture follow.
  function renamed(from, to) {
    const link = $("download-snapshot");
    if (link.dataset.file === from) offer(link, to, "Download " + to);
    page.showMessage("saved " + to + " (another tab took " + from + ")");
  }
  page.offerSnapshot = function (name) {
    offer($("download-snapshot"), name, "Download " + name);
    page.watchFolder();
  };

  // "Open file": a drawing from the user's disk into the folder, to be loaded with Load. A file
  // already in the folder under that name, or stored by another tab, is kept: nothing is
  // replaced.
  $("open").addEventListener("click", () => {
    $("open").blur();
    $("open-file").click();
  });
  $("open-file").addEventListener("change", async () => {
    const input = $("open-file");
    const file = input.files[0];
    input.value = "";
    if (!file) return;
    const name = file.name;
    if (!/^[^/\\\0]{1,255}$/.test(name) || name.startsWith(".")) {
      page.showMessage("cannot put a file named " + JSON.stringify(name) + " into the folder");
      return;
    }
    // The program's file dialog takes at most 20 characters, typed on the keyboard: a longer
    // name, or one with characters no key gives, could never be loaded.
    if (name.length > 20 || !/^[\x20-\x7e]+$/.test(name)) {
      page.showMessage(JSON.stringify(name) + " cannot be typed in the file dialog (at most 20 " +
                       "letters, digits and signs): rename it and open it again");
      return;
    }
    const kept = () => page.showMessage(name + " is in the folder already; it was kept as it is");
    if (fileTimes().has(name) || DataFiles.includes(name.toLowerCase())) {
      kept();
      return;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
      // Made new (O_WRONLY | O_CREAT | O_EXCL): a file the program wrote under the name
      // meanwhile stays as it is.
      FS.writeFile(path(name), bytes, { flags: 1 | 64 | 128 });
    } catch (e) {
      page.showMessage("could not put " + name + " into the folder");
      return;
    }
    // Known at once, so that the folder's watch does not store it as a Save would; stored only
    // where no other tab stored a file of the name. Not offered for download: that link is for
    // what the program saved.
    const time = localTime(name);
    page.known.set(name, time);
    const added = stored ? await queue(() => store.add(name, bytes, time)) : true;
    if (added === undefined) return; // the storage failed, and the line under the picture says so
    if (added === false) {
      if (localTime(name) === time) FS.unlink(path(name));
      page.known.delete(name);
      takeChange({ name });
      kept();
      return;
    }
    folderChanged();
    page.showMessage(name + " is in the folder: Load it by that name");
  });

  $("fullscreen").addEventListener("click", () => {
    $("fullscreen").blur();
    page.toggleFullscreen();
  });

  // ---- The end: the exit notice in the page, with a button to start again ----
  page.programEnded = function (code) {
    page.ended = code;
    page.watchFolder();
    $("notice-text").textContent = consoleLines.join("\n");
    stage.hidden = true;
    $("notice").hidden = false;
  };
  $("again").addEventListener("click", () => location.reload());
  // Leaving the page while the program runs would lose a drawing not saved: the browser asks
  // first, as the window's close asks "Are you sure?".
  window.addEventListener("beforeunload", event => {
    if (page.ended !== null) return;
    event.preventDefault();
    event.returnValue = "";
  });

  // ---- The program ----
  function showFailure(text) {
    if (page.failure) return; // the first reason is the one to read
    page.failure = text;
    $("loading").textContent = text;
    $("loading").hidden = false;
  }
  // A page opened from a file:// address cannot load the program's .wasm: say what it needs.
  if (location.protocol === "file:") {
    showFailure("Quorvantis needs a web server: this page was opened as a file. Serve its " +
                "folder (make web-serve in the source tree, or python3 -m http.server in the " +
                "page's folder) and open the http:// address it gives.");
  }

  // The icon or help file from the server; null when there is none there (the program then runs
  // as it does in a folder without the file: without a help file Help has nothing to show).
  function fetchDataFile(name) {
    return fetch(name)
      .then(response => (response.ok ? response.arrayBuffer() : null))
      .catch(() => null);
  }

  // The folder's files from the browser's storage into the folder; false when the storage
  // cannot be opened or read (the drawings then stay for this visit only).
  async function readStoredFolder() {
    try {
      await store.open(takeChange);
      for (const [name, file] of await store.readAll()) {
        if (isKept(name)) takeFile(name, file);
      }
      return true;
    } catch (e) {
      return false;
    }
  }

  window.Module = {
    quorvantis: page,
    print: line => consoleLines.push(line),
    printErr: line => consoleLines.push(line),
    onAbort: () => showFailure("The program stopped on an error. Reload the page to start again."),
    preRun: [
      () => {
        // The folder from the browser's storage, and the icon and help files beside the
        // drawings as the program expects them, before the program starts.
        FS.mkdir(Folder);
        Module.addRunDependency("drawing-folder");
        const data = Promise.all(DataFiles.map(fetchDataFile));
        readStoredFolder().then(async ok => {
          stored = ok;
          if (!ok) page.showMessage("the browser's storage cannot be read: drawings stay for this visit only");
          (await data).forEach((bytes, i) => {
            if (bytes !== null) FS.writeFile(path(DataFiles[i]), new Uint8Array(bytes));
          });
          FS.chdir(Folder);
          page.known = fileTimes();
          folderChanged();
          $("loading").hidden = true;
          Module.removeRunDependency("drawing-folder");
        });
      },
    ],
  };
  // The hint under the picture in full where the bar has room for only part of it.
  $("hint").title = $("hint").textContent.replace(/\s+/g, " ").trim();
  // Right-clicks on the picture are the program's.
  stage.addEventListener("contextmenu", event => event.preventDefault());
})();
