// The page around the program: the stage the picture is scaled into, the drawing folder in the
// browser's storage, the speaker, the buttons and links under the picture, and the exit notice.
// It sets up Module before quorvantis.js loads; the web machine reaches it as Module.quorvantis.
"use strict";
(function () {
  const Folder = "/drawings";
  const DataFiles = ["quorvant.dat", "quorvant.hlp"];
  // Snapshots of the F12 key and the print panel's prints; every other file the program writes
  // in the folder is a drawing.
  const SnapshotName = /^quorvantis-(print-)?[0-9]{3}\.png$/;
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
    known: new Map(), // file name -> modification time, as last written to storage
    syncing: false,
    syncAgain: false,
  };
  window.quorvantis = page;

  // ---- The picture: 640k x 480k device pixels for the largest whole k that fits ----
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = stage.clientWidth * ratio;
    const height = stage.clientHeight * ratio;
    const k = Math.max(1, Math.floor(Math.min(width / 640, height / 480)));
    canvas.style.width = (640 * k) / ratio + "px";
    canvas.style.height = (480 * k) / ratio + "px";
  }
  window.addEventListener("resize", layout);
  document.addEventListener("fullscreenchange", layout);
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
  function fileTimes() {
    const times = new Map();
    for (const name of FS.readdir(Folder)) {
      if (name.startsWith(".")) continue; // "." and "..", and the writer's temporary files
      const stat = FS.stat(Folder + "/" + name);
      if (FS.isFile(stat.mode)) times.set(name, stat.mtime.getTime());
    }
    return times;
  }

  function sync() {
    if (page.syncing) {
      page.syncAgain = true;
      return;
    }
    page.syncing = true;
    FS.syncfs(false, error => {
      page.syncing = false;
      if (error) page.showMessage("could not keep the drawings in the browser's storage");
      if (page.syncAgain) {
        page.syncAgain = false;
        sync();
      }
    });
  }

  // Files written since the last look go to storage; the newest drawing among them is offered.
  page.watchFolder = function () {
    let times;
    try {
      times = fileTimes();
    } catch (e) {
      return;
    }
    let changed = times.size !== page.known.size;
    let newest = null;
    for (const [name, time] of times) {
      if (page.known.get(name) === time) continue;
      changed = true;
      if (!SnapshotName.test(name) && (newest === null || time >= times.get(newest))) newest = name;
    }
    page.known = times;
    if (newest !== null) offer($("download-drawing"), newest, "Download " + newest);
    if (changed) sync();
  };

  // A link that downloads a file of the folder as it is when clicked.
  function offer(link, name, label) {
    link.dataset.file = name;
    link.download = name;
    link.textContent = label;
    link.hidden = false;
  }
  for (const link of [$("download-drawing"), $("download-snapshot")]) {
    link.addEventListener("click", () => {
      let bytes;
      try {
        bytes = FS.readFile(Folder + "/" + link.dataset.file);
      } catch (e) {
        page.showMessage("the file " + link.dataset.file + " is no longer in the folder");
        link.removeAttribute("href");
        return;
      }
      if (link.href) URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(new Blob([bytes]));
    });
  }
  page.offerSnapshot = function (name) {
    page.watchFolder();
    offer($("download-snapshot"), name, "Download " + name);
  };

  // "Open file": a drawing from the user's disk into the folder, to be loaded with Load. A file
  // already in the folder under that name is kept: nothing is replaced.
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
    if (fileTimes().has(name) || DataFiles.includes(name.toLowerCase())) {
      page.showMessage(name + " is in the folder already; it was kept as it is");
      return;
    }
    const where = Folder + "/" + name;
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      // Made new (O_WRONLY | O_CREAT | O_EXCL): a file the program wrote under the name
      // meanwhile stays as it is.
      FS.writeFile(where, bytes, { flags: 1 | 64 | 128 });
    } catch (e) {
      page.showMessage("could not put " + name + " into the folder");
      return;
    }
    // Stored, but not offered for download: that link is for what the program saved.
    page.known.set(name, FS.stat(where).mtime.getTime());
    sync();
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
    $("loading").textContent = text;
    $("loading").hidden = false;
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
        FS.mount(FS.filesystems.IDBFS, {}, Folder);
        Module.addRunDependency("drawing-folder");
        const data = Promise.all(
          DataFiles.map(name =>
            fetch(name).then(response => {
              if (!response.ok) throw new Error(name);
              return response.arrayBuffer();
            })
          )
        );
        FS.syncfs(true, error => {
          if (error) page.showMessage("the browser's storage cannot be read: drawings stay for this visit only");
          data.then(
            contents => {
              contents.forEach((bytes, i) =>
                FS.writeFile(Folder + "/" + DataFiles[i], new Uint8Array(bytes))
              );
              FS.chdir(Folder);
              page.known = fileTimes();
              sync();
              $("loading").hidden = true;
              Module.removeRunDependency("drawing-folder");
            },
            failed => showFailure("The program's file " + failed.message + " could not be loaded.")
          );
        });
      },
    ],
  };
  // Right-clicks on the picture are the program's.
  stage.addEventListener("contextmenu", event => event.preventDefault());
})();
