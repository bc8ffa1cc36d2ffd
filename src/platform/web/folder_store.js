// The drawing folder's files in the browser's IndexedDB, one record a file, shared by every tab of
// the page. A tab stores and removes only the files it changed itself, each on its own, and reads
// the record before it writes: a snapshot never takes a name another tab stored (add fails), a
// removal leaves a file another tab stored since (the time stamps differ). Every change is told to
// the other tabs, which take it into their folders.
// The records are those Emscripten's IDBFS kept (database "/drawings", store FILE_DATA, the key
// the file's path, { timestamp, mode, contents }), so drawings stored before are found as they are.
"use strict";
window.QuorvantisFolderStore = (function () {
  const Database = "/drawings";
  const Version = 21;
  const Files = "FILE_DATA";
  const FileMode = 0o100644;
  const Channel = "quorvantis-folder";

  const key = name => Database + "/" + name;
  // A record's bytes, or null for a record that is no file. IDBFS kept the program's files as
  // the typed array the file system had (an Int8Array for a file the program wrote).
  function bytesOf(record) {
    if (!record || (record.mode & 0o170000) !== 0o100000) return null;
    const contents = record.contents;
    if (ArrayBuffer.isView(contents)) {
      return new Uint8Array(contents.buffer, contents.byteOffset, contents.byteLength);
    }
    return contents instanceof ArrayBuffer ? new Uint8Array(contents) : null;
  }
  let db = null;
  let channel = null;

  function request(r) {
    return new Promise((resolve, reject) => {
      r.onsuccess = () => resolve(r.result);
      r.onerror = event => {
        event.preventDefault();
        reject(r.error);
      };
    });
  }

  // One read-write transaction over the file store; resolves to what work's promise gave once
  // the transaction has committed, rejects when it aborted.
  function change(work) {
    const transaction = db.transaction([Files], "readwrite");
    const done = new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error || new Error("aborted"));
    });
    const result = work(transaction.objectStore(Files));
    return Promise.all([result, done]).then(([value]) => value);
  }

  function tell(message) {
    if (channel) channel.postMessage(message);
  }

  return {
    // Opens the database (made on the first visit); onChange(message) is called with each change
    // another tab makes: { name, time } for a file stored, { name, removed: true } for one gone.
    open(onChange) {
      const opening = indexedDB.open(Database, Version);
      opening.onupgradeneeded = () => {
        const store = opening.result.objectStoreNames.contains(Files)
          ? opening.transaction.objectStore(Files)
          : opening.result.createObjectStore(Files);
        if (!store.indexNames.contains("timestamp")) {
          store.createIndex("timestamp", "timestamp", { unique: false });
        }
      };
      return request(opening).then(opened => {
        db = opened;
        if (window.BroadcastChannel) {
          channel = new BroadcastChannel(Channel);
          channel.onmessage = event => onChange(event.data);
        }
      });
    },

    // Every file of the folder: name -> { bytes, time } (time in ms).
    readAll() {
      const files = new Map();
      const transaction = db.transaction([Files], "readonly");
      const cursor = transaction.objectStore(Files).openCursor();
      return new Promise((resolve, reject) => {
        cursor.onsuccess = () => {
          const at = cursor.result;
          if (!at) return;
          const name = String(at.key).slice(Database.length + 1);
          const bytes = bytesOf(at.value);
          if (String(at.key).startsWith(Database + "/") && name.length > 0 &&
              !name.includes("/") && bytes !== null) {
            files.set(name, { bytes, time: new Date(at.value.timestamp).getTime() });
          }
          at.continue();
        };
        transaction.oncomplete = () => resolve(files);
        transaction.onabort = () => reject(transaction.error);
      });
    },

    // One file: { bytes, time }, or null when none is stored under the name.
    read(name) {
      const transaction = db.transaction([Files], "readonly");
      return request(transaction.objectStore(Files).get(key(name))).then(record => {
        const bytes = bytesOf(record);
        return bytes === null ? null : { bytes, time: new Date(record.timestamp).getTime() };
      });
    },

    // Stores a file, replacing what is stored under the name (a Save over a drawing, the later one
    // kept, as on a disk).
    put(name, bytes, time) {
      const record = { timestamp: new Date(time), mode: FileMode, contents: bytes };
      return change(store => request(store.put(record, key(name)))).then(() => {
        tell({ name, time });
        return true;
      });
    },

    // Stores a file only where no file of the name is stored: false, and nothing changed, when
    // one is.
    add(name, bytes, time) {
      const record = { timestamp: new Date(time), mode: FileMode, contents: bytes };
      return change(store =>
        request(store.get(key(name))).then(found => {
          if (found !== undefined) return false;
          return request(store.add(record, key(name))).then(() => true);
        })
      ).then(added => {
        if (added) tell({ name, time });
        return added;
      });
    },

    // Removes the file stored under the name if it is still the one of that time: "removed",
    // "changed" (another tab stored another since; it is kept) or "gone" (nothing stored).
    remove(name, time) {
      return change(store =>
        request(store.get(key(name))).then(found => {
          if (found === undefined) return "gone";
          if (new Date(found.timestamp).getTime() !== time) return "changed";
          return request(store.delete(key(name))).then(() => "removed");
        })
      ).then(outcome => {
        if (outcome === "removed") tell({ name, removed: true });
        return outcome;
      });
    },

    // Whether a file of the name is stored.
    has(name) {
      const transaction = db.transaction([Files], "readonly");
      return request(transaction.objectStore(Files).count(key(name))).then(n => n > 0);
    },
  };
})();
