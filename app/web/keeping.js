// SPDX-License-Identifier: MIT
// The page's store of its kept document, in the browser's storage of the page's origin (for the
// single file opened from disk, the origin of every file:// page). What is kept and when is the
// form controller's (app/window); this file only writes, reads and reports.
//
//   IndexedDB "tavrel", version 1:
//     "documents"  key n        {version: 1, decimals, caret: [line, column], top, changed,
//                               pieces, length}: document n without its text;
//     "pieces"     key [n, i]   piece i of document n's text (kPiece UTF-16 units each);
//     "set-aside"  key name     a damaged record and its pieces, as they were read, under
//                               "document-n.damaged-k" (or "journal-n.damaged-k").
//   localStorage "tavrel-journal-n": the latest document n that a page going away could not be
//     sure to have written (JSON, as the record with its text, or, for a larger text, with what
//     changed since the text last written: {base, from, to, insert}), up to kJournalLargest
//     units; the newer of it and the record wins at the next start. (Chromium 156 committed a
//     transaction begun as the page went away in every trial, on a reload and on a frozen tab's
//     discard alike; the journal is for a browser that does not: no standard promises it.)
//   sessionStorage "tavrel-document": the document this tab holds, taken again after a reload.
//   Web Locks "tavrel-document-n": held by the tab that owns document n, as long as it lives.
//
// The address with ?keep=no reads and writes none of these.

const kDatabase = "tavrel";
const kDatabaseVersion = 1;
const kRecordVersion = 1;
const kDocuments = "documents";
const kPieces = "pieces";
const kSetAside = "set-aside";
// A document's text is written a piece at a time (half a megabyte), each in its own task, so
// that a large text never holds the page for long; the pieces of one write share one
// transaction, which commits all of them or none.
const kPiece = 1 << 18;
// localStorage holds about 5 million UTF-16 units an origin: the journal takes at most a fifth.
const kJournalLargest = 1 << 20;
// Texts are compared a block at a time.
const kBlock = 1 << 16;
const kJournalPrefix = "tavrel-journal-";
const kLockPrefix = "tavrel-document-";
const kTabDocument = "tavrel-document";
// How long a reloaded tab waits for its own document's lock, which the page it replaces may
// hold until it has gone.
const kOwnLockWait = 5000;

// Returns whether the page at this address keeps its document: not with ?keep=no.
export function keepingWanted(address) {
  return new URL(address).searchParams.get("keep") !== "no";
}

// Returns what the user reads of a storage error.
function trouble(error) {
  if (!error) return "IndexedDB";
  return `IndexedDB: ${error.name}${error.message ? ` ${error.message}` : ""}`;
}

function request(made) {
  return new Promise((resolve, reject) => {
    made.onsuccess = () => resolve(made.result);
    made.onerror = () => reject(made.error);
  });
}

function transactionDone(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error ?? new DOMException("aborted", "AbortError"));
  });
}

function openDatabase() {
  return new Promise((resolve, reject) => {
    const opening = indexedDB.open(kDatabase, kDatabaseVersion);
    opening.onupgradeneeded = () => {
      const db = opening.result;
      for (const name of [kDocuments, kPieces, kSetAside]) {
        if (!db.objectStoreNames.contains(name)) db.createObjectStore(name);
      }
    };
    opening.onsuccess = () => resolve(opening.result);
    opening.onerror = () => reject(opening.error);
    opening.onblocked = () => reject(new DOMException("blocked by another tab", "InvalidStateError"));
  });
}

// Takes the Web Lock `name`; resolves to its release function, or null when another tab holds
// it (or, with `wait`, still holds it after that many milliseconds).
function takeLock(name, wait) {
  if (!navigator.locks) return Promise.resolve(() => {});
  return new Promise((resolve) => {
    let release;
    const held = new Promise((done) => { release = done; });
    const options = wait ? { signal: AbortSignal.timeout(wait) } : { ifAvailable: true };
    navigator.locks.request(name, options, (lock) => {
      if (!lock) {
        resolve(null);
        return undefined;
      }
      resolve(release);
      return held;
    }).catch(() => resolve(null));
  });
}

const isCount = (value) => Number.isSafeInteger(value) && value >= 0;

// Returns what can be read of document n's stored record and pieces: its fields, each as stored
// where it is sound, and whether anything was not.
function readable(record, keys, pieces) {
  const out = { text: "", decimals: "", caret: [0, 0], top: 0, changed: 0, damaged: false };
  const texts = pieces.filter((piece) => typeof piece === "string");
  out.text = texts.join("");
  const sound = record !== null && typeof record === "object" && record.version === kRecordVersion;
  if (!sound) {
    out.damaged = true;
    return out;
  }
  if (typeof record.decimals === "string") out.decimals = record.decimals;
  if (Array.isArray(record.caret) && record.caret.length === 2 && record.caret.every(isCount)) {
    out.caret = record.caret;
  }
  if (isCount(record.top)) out.top = record.top;
  if (Number.isFinite(record.changed)) out.changed = record.changed;
  out.damaged = typeof record.decimals !== "string" || out.caret !== record.caret ||
    out.top !== record.top || out.changed !== record.changed || !isCount(record.pieces) ||
    keys.length !== record.pieces || texts.length !== pieces.length ||
    keys.some((key, i) => key[1] !== i) || out.text.length !== record.length;
  return out;
}

// Returns the journal entry as stored, parsed, or null; `damaged` when it is not a journal.
function readJournal(id) {
  let stored = null;
  try {
    stored = localStorage.getItem(kJournalPrefix + id);
  } catch {
    return null;
  }
  if (stored === null) return null;
  try {
    const entry = JSON.parse(stored);
    const patch = entry?.patch;
    const text = typeof entry?.text === "string" || (patch && Number.isFinite(patch.base) &&
      isCount(patch.from) && isCount(patch.to) && patch.from <= patch.to &&
      typeof patch.insert === "string");
    const sound = entry && entry.version === kRecordVersion && text &&
      typeof entry.decimals === "string" && Array.isArray(entry.caret) &&
      entry.caret.length === 2 && entry.caret.every(isCount) && isCount(entry.top) &&
      Number.isFinite(entry.changed);
    return sound ? entry : { damaged: true, stored };
  } catch {
    return { damaged: true, stored };
  }
}

function removeJournal(id, changed) {
  try {
    const entry = readJournal(id);
    if (entry && !entry.damaged && changed !== undefined && entry.changed > changed) return;
    localStorage.removeItem(kJournalPrefix + id);
  } catch {
    // No localStorage: there is no journal either.
  }
}

const sliceOf = (text, from, to) =>
  (typeof text === "string" ? text.slice(from, to) : text.sliceString(from, to));

// Returns how many UTF-16 units the texts (strings or CodeMirror Texts) have in common at their
// start.
function commonStart(a, b) {
  const end = Math.min(a.length, b.length);
  for (let at = 0; at < end; at += kBlock) {
    const x = sliceOf(a, at, Math.min(end, at + kBlock));
    const y = sliceOf(b, at, Math.min(end, at + kBlock));
    if (x !== y) {
      let i = 0;
      while (x[i] === y[i]) ++i;
      return at + i;
    }
  }
  return end;
}

// Returns how many UTF-16 units the texts have in common at their end, at most `most`.
function commonEnd(a, b, most) {
  let same = 0;
  while (same < most) {
    const size = Math.min(kBlock, most - same);
    const x = sliceOf(a, a.length - same - size, a.length - same);
    const y = sliceOf(b, b.length - same - size, b.length - same);
    if (x !== y) {
      let i = 0;
      while (x[size - 1 - i] === y[size - 1 - i]) ++i;
      return same + i;
    }
    same += size;
  }
  return same;
}

// Returns the ids that the journal holds documents of.
function journalIds() {
  const ids = [];
  try {
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key?.startsWith(kJournalPrefix)) {
        const id = Number(key.slice(kJournalPrefix.length));
        if (isCount(id)) ids.push(id);
      }
    }
  } catch {
    // No localStorage.
  }
  return ids;
}

// The page's store. keep() and flush() are the form controller's (through the core's
// keep::Store); outcomes go to onOutcome(written, trouble).
export class PageStore {
  constructor() {
    this.onOutcome = () => {};
    this.db = null;
    this.id = null;
    this.release = null;
    this.failure = null;    // why the storage could not be opened
    this.waiting = null;    // the latest document taken and not yet being written
    this.writing = null;    // the transaction writing, while one does
    this.written = null;    // the text object last written whole, and when it was taken
    this.read = null;       // the document open() read as it was stored
    this.opened = false;    // open() has taken the document for good
  }

  // Takes the document this tab owns: its own after a reload, else the most recently changed one
  // that no tab holds, else a new one. Returns what to restore ({text, decimals, line, column,
  // top, setAside}), or null for nothing. When userTouched() says the boxes changed while it was
  // read, the document is left for another tab and this one starts a new one.
  async open(userTouched = () => false) {
    this.askPersistence();
    try {
      this.db = await openDatabase();
      this.db.onversionchange = () => this.db.close();
      const candidates = await this.candidates();
      await this.takeDocument(candidates);
      let restored = await this.readDocument(this.id);
      if (userTouched() && restored && !restored.empty) {
        this.release();
        this.read = null;
        await this.takeDocument([]);
        restored = restored.setAside.length > 0 ? { ...restored, text: "", decimals: "" } : null;
      } else if (restored?.rewrite && this.waiting === null) {
        this.waiting = restored.rewrite;
      }
      try {
        sessionStorage.setItem(kTabDocument, String(this.id));
      } catch {
        // No sessionStorage: a reload takes the most recent document instead.
      }
      this.opened = true;
      this.writeNext();
      return restored && (!restored.empty || restored.setAside.length > 0) ? restored : null;
    } catch (error) {
      this.failure = trouble(error);
      if (this.waiting) this.writeNext();
      return null;
    }
  }

  askPersistence() {
    navigator.storage?.persisted?.()
      .then((persisted) => persisted || navigator.storage.persist())
      .catch(() => {});
  }

  // Returns the kept documents' ids, the most recently changed first.
  async candidates() {
    const changed = new Map();
    const transaction = this.db.transaction(kDocuments, "readonly");
    const store = transaction.objectStore(kDocuments);
    const [keys, records] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    keys.forEach((key, i) => {
      if (isCount(key)) changed.set(key, Number.isFinite(records[i]?.changed) ? records[i].changed : 0);
    });
    for (const id of journalIds()) {
      const entry = readJournal(id);
      const at = entry && !entry.damaged ? entry.changed : 0;
      changed.set(id, Math.max(changed.get(id) ?? 0, at));
    }
    return [...changed.keys()].sort((a, b) => changed.get(b) - changed.get(a));
  }

  async takeDocument(candidates) {
    let own = null;
    try {
      own = Number(sessionStorage.getItem(kTabDocument) ?? "x");
    } catch {
      // No sessionStorage.
    }
    if (isCount(own) && candidates.includes(own)) {
      const release = await takeLock(kLockPrefix + own, kOwnLockWait);
      if (release) return this.took(own, release);
    }
    for (const id of candidates) {
      const release = await takeLock(kLockPrefix + id);
      if (release) return this.took(id, release);
    }
    const known = await request(this.db.transaction(kDocuments).objectStore(kDocuments).getAllKeys());
    let id = Math.max(0, ...known.filter(isCount), ...journalIds(), ...candidates) + 1;
    for (;; ++id) {
      const release = await takeLock(kLockPrefix + id);
      if (release) return this.took(id, release);
    }
  }

  took(id, release) {
    this.id = id;
    this.release = release;
  }

  // Reads document n (and its journal, the newer winning); damaged records are set aside and
  // what could be read of them written back.
  async readDocument(id) {
    const transaction = this.db.transaction([kDocuments, kPieces], "readonly");
    const range = IDBKeyRange.bound([id, 0], [id, Infinity]);
    const [record, keys, pieces] = await Promise.all([
      request(transaction.objectStore(kDocuments).get(id)),
      request(transaction.objectStore(kPieces).getAllKeys(range)),
      request(transaction.objectStore(kPieces).getAll(range)),
    ]);
    const setAside = [];
    let document = null;
    if (record !== undefined || keys.length > 0) {
      document = readable(record ?? null, keys, pieces);
      if (document.damaged) {
        setAside.push(await this.setAside(`document-${id}`, { record, keys, pieces }, id));
      }
    }
    const journal = readJournal(id);
    if (journal?.damaged) {
      setAside.push(await this.setAside(`journal-${id}`, { journal: journal.stored }));
      removeJournal(id);
    } else if (journal && (document === null || journal.changed > document.changed)) {
      const { patch } = journal;
      if (!patch) {
        document = { ...journal, damaged: true };
      } else if (document && !document.damaged && document.changed === patch.base &&
        patch.to <= document.text.length) {
        const text = document.text.slice(0, patch.from) + patch.insert + document.text.slice(patch.to);
        document = { ...journal, text, damaged: true };
      } else {
        // What changed since a text that is no longer stored: kept aside, for the user.
        setAside.push(await this.setAside(`journal-${id}`, { journal: journal.stored ?? journal }));
        removeJournal(id);
      }
    } else if (journal) {
      // The record was written after it: the journal has served.
      removeJournal(id);
    }
    if (document === null) {
      return { text: "", decimals: "", line: 0, column: 0, top: 0, setAside, empty: true };
    }
    const kept = {
      text: document.text, decimals: document.decimals, caret: document.caret, top: document.top,
      changed: document.changed, empty: document.text === "" && document.decimals === "",
    };
    this.read = document.damaged ? null : kept;
    return {
      text: kept.text, decimals: kept.decimals, line: kept.caret[0], column: kept.caret[1],
      top: kept.top, setAside, empty: kept.empty,
      // What was read from a journal or a damaged record is to be stored as it was read.
      rewrite: document.damaged ? kept : null,
    };
  }

  // Keeps `stored` under "<stem>.damaged-k" (k the first free); when `id` is given, document id's
  // record and pieces go. Returns the name.
  async setAside(stem, stored, id) {
    const transaction = this.db.transaction([kDocuments, kPieces, kSetAside], "readwrite");
    const shelf = transaction.objectStore(kSetAside);
    const taken = new Set(await request(shelf.getAllKeys(IDBKeyRange.bound(`${stem}.`, `${stem}.\uffff`))));
    let k = 1;
    while (taken.has(`${stem}.damaged-${k}`)) ++k;
    const name = `${stem}.damaged-${k}`;
    shelf.put(stored, name);
    if (id !== undefined) {
      transaction.objectStore(kDocuments).delete(id);
      transaction.objectStore(kPieces).delete(IDBKeyRange.bound([id, 0], [id, Infinity]));
    }
    await transactionDone(transaction);
    return name;
  }

  // The editor's text object now holds the text that open() read, unchanged: it stands written.
  noteRestored(text) {
    const { read } = this;
    if (read !== null && this.written === null && text.length === read.text.length &&
      commonStart(text, read.text) === text.length) {
      this.written = { text, changed: read.changed };
    }
    this.read = null;
  }

  // Takes a document to keep ({text: a CodeMirror Text or a string, decimals, caret, top,
  // empty}); the latest taken is written, once the one being written is done.
  keep(text, decimals, line, column, top, empty) {
    this.waiting = { text, decimals, caret: [line, column], top, changed: Date.now(), empty };
    this.writeNext();
  }

  // The page may be going away: the latest document is written now, every request of its
  // transaction made before this returns, and journalled in localStorage when small enough.
  flush() {
    if (!this.opened) return;
    const document = this.waiting ?? this.writing?.document;
    if (!document) return;
    this.journal(document);
    // The write under way may be waiting for its next task, which a page going away may never
    // run: it goes, and the latest document is written whole now.
    try {
      this.writing?.transaction.abort();
    } catch {
      // It has just finished.
    }
    this.waiting = null;
    this.write(document, true);
  }

  journal(document) {
    const entry = {
      version: kRecordVersion, decimals: document.decimals, caret: document.caret,
      top: document.top, changed: document.changed,
    };
    const { text } = document;
    if (text.length <= kJournalLargest) {
      entry.text = text.toString();
    } else if (this.written?.text === text) {
      // The text stands written: only the rest of the record may have changed.
      entry.patch = { base: this.written.changed, from: 0, to: 0, insert: "" };
    } else if (this.written !== null) {
      const base = this.written.text;
      const start = commonStart(base, text);
      const end = commonEnd(base, text, Math.min(base.length, text.length) - start);
      if (text.length - end - start <= kJournalLargest) {
        entry.patch = {
          base: this.written.changed, from: start, to: base.length - end,
          insert: sliceOf(text, start, text.length - end),
        };
      }
    }
    try {
      if (document.empty || (entry.text === undefined && entry.patch === undefined)) {
        localStorage.removeItem(kJournalPrefix + this.id);
      } else {
        localStorage.setItem(kJournalPrefix + this.id, JSON.stringify(entry));
      }
    } catch {
      // Full or refused: the transaction alone keeps it.
    }
  }

  writeNext() {
    if (this.writing !== null || this.waiting === null) return;
    if (this.failure !== null) {
      this.waiting = null;
      this.onOutcome(false, this.failure);
      return;
    }
    if (!this.opened) return;
    const document = this.waiting;
    this.waiting = null;
    this.write(document, false);
  }

  // Writes the document in one transaction: its pieces one a task, or with `now` all before
  // returning. Reports the outcome, then writes what is waiting.
  write(document, now) {
    const id = this.id;
    let transaction;
    try {
      transaction = this.db.transaction([kDocuments, kPieces], "readwrite", { durability: "strict" });
    } catch (error) {
      this.onOutcome(false, trouble(error));
      return;
    }
    const writing = { transaction, document, error: null };
    this.writing = writing;
    const done = transactionDone(transaction);
    // A request refused at once (the storage full, the database closed) ends the transaction:
    // nothing of it is written, the last document written stands.
    const refused = (error) => {
      writing.error = error;
      try {
        transaction.abort();
      } catch {
        // It has ended already.
      }
    };
    const documents = transaction.objectStore(kDocuments);
    const pieces = transaction.objectStore(kPieces);
    const { text } = document;
    const length = text.length;
    const count = Math.ceil(length / kPiece);
    // The text written whole before is not written again: its pieces stand.
    const sameText = this.written !== null && this.written.text === text;
    const slice = (i) => sliceOf(text, i * kPiece, Math.min(length, (i + 1) * kPiece));
    const first = document.empty || sameText ? count : 0;
    const putFrom = (i) => {
      try {
        if (i === count) {
          transaction.commit?.();
          return;
        }
        pieces.put(slice(i), [id, i]).onsuccess = () => putFrom(i + 1);
      } catch (error) {
        refused(error);
      }
    };
    try {
      if (document.empty) {
        documents.delete(id);
        pieces.delete(IDBKeyRange.bound([id, 0], [id, Infinity]));
      } else {
        documents.put({
          version: kRecordVersion, decimals: document.decimals, caret: document.caret,
          top: document.top, changed: document.changed, pieces: count, length,
        }, id);
        if (!sameText) pieces.delete(IDBKeyRange.bound([id, count], [id, Infinity]));
      }
      if (now) {
        for (let i = first; i < count; ++i) pieces.put(slice(i), [id, i]);
        transaction.commit?.();
      } else {
        putFrom(first);
      }
    } catch (error) {
      refused(error);
    }
    done.then(() => {
      this.written = document.empty ? null : { text, changed: document.changed };
      removeJournal(id, document.changed);
      return [true, ""];
    }, (error) => [false, trouble(writing.error ?? error)]).then(([written, why]) => {
      if (this.writing !== writing) return;  // aborted for a flush, which reports instead
      this.writing = null;
      this.onOutcome(written, why);
      this.writeNext();
    });
  }
}
