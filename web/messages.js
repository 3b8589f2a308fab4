// The messages between the page and its two workers, one typedef a kind: the one place
// they are written down. The page's build leaves every comment out, so this file adds no
// byte to the page; the scripts name these types where they post or read a message.
//
// A new kind: its typedef here, in the union of its direction (ToConverter,
// FromConverter, ToSearch, FromSearch); its case in the receiver's handler
// (worker/converter.js's or worker/search.js's onmessage, page/converter.js's
// onConverterMessage, page/search.js's runSearch or measureRate); its post in the sender.
// A message the page receives that carries a job is dropped when the job is not the
// page's current one (a conversion of input that no longer matters).

// ---- The page to the converter worker (worker/converter.js).

/**
 * The compiled converter; answered by ReadyMessage once instantiated and warmed up.
 * @typedef {{type: 'module', module: WebAssembly.Module}} ModuleRequest
 */
/**
 * Convert source (the text box's bytes, or a File the worker reads itself): the GUIDs of
 * every line, and every form of the first viewRows lines. Answered by ProgressMessage
 * while it runs, then ConvertedMessage.
 * @typedef {{type: 'convert', job: number, source: ArrayBuffer | File,
 *            viewRows: number}} ConvertRequest
 */
/**
 * The last bytes converted, in the format vm_formats lists at that index; answered by
 * ExportedMessage.
 * @typedef {{type: 'export', job: number, format: number}} ExportRequest
 */
/**
 * The last bytes converted, their GUIDs' digests out (vessmark-id --find-guids'
 * GuidBatch); answered by DigestsMessage.
 * @typedef {{type: 'guids', job: number}} GuidsRequest
 */
/**
 * The search's answers, two words a GUID, then a DayZ id (its account; 1 found, 0 not), in
 * the order of DigestsMessage's digests, then its dayz: every line converted again with them, answered by
 * ConvertedMessage; exports after it write the same.
 * @typedef {{type: 'answer', job: number, answers: ArrayBuffer,
 *            viewRows: number}} AnswerRequest
 */
/**
 * @typedef {ModuleRequest | ConvertRequest | ExportRequest | GuidsRequest |
 *           AnswerRequest} ToConverter
 */

// ---- The converter worker to the page (page/converter.js).

/**
 * A format the module writes: its button's name, the file name's suffix, the MIME type.
 * The first is the GUIDs the page shows beside the table.
 * @typedef {{name: string, suffix: string, mime: string}} Format
 */
/**
 * The module instantiated and warmed up.
 * @typedef {{type: 'ready', formats: Format[]}} ReadyMessage
 */
/**
 * Bytes converted so far, at most every 100 ms.
 * @typedef {{type: 'progress', job: number, done: number, total: number}} ProgressMessage
 */
/**
 * A conversion done. view: a record a line of the first viewRows lines (the input as a
 * terminal shows it, a tab, a mark: '+' converted, '!' rejected, '-' blank or a comment,
 * 'g' after it on a GUID's line; then a tab before each form, or the reason); captions:
 * the forms' names, tab-separated; guids: every line's GUID, guidHead its first viewRows
 * lines; answered: the GUIDs are the search's answers; elapsed: the conversion's
 * milliseconds, for scripts/bench.
 * @typedef {{type: 'converted', job: number, lines: number, converted: number,
 *            rejected: number, guidLines: number, answered: boolean, view: string,
 *            captions: string, guids: Blob, guidHead: string,
 *            elapsed: number}} ConvertedMessage
 */
/**
 * An export done.
 * @typedef {{type: 'exported', job: number, format: number, blob: Blob}} ExportedMessage
 */
/**
 * The GUIDs' digests, 16 bytes each, and the DayZ ids', 32 bytes each, in the order of the
 * lines.
 * @typedef {{type: 'digests', job: number, digests: ArrayBuffer,
 *            dayz: ArrayBuffer}} DigestsMessage
 */
/**
 * A worker failed (job: the converter's, where it was at one); the page says so, and
 * starts the converter afresh or stops the search.
 * @typedef {{type: 'failed', job?: number, message: string}} FailedMessage
 */
/**
 * @typedef {ReadyMessage | ProgressMessage | ConvertedMessage | ExportedMessage |
 *           DigestsMessage | FailedMessage} FromConverter
 */

// ---- The page to a search worker (worker/search.js).

/**
 * Measure the accounts a second one worker scans with the search's module, as vessmark-id
 * measures a thread's (vs_rate); answered by RateMessage. A worker of its own, ended
 * after.
 * @typedef {{type: 'rate', module: WebAssembly.Module}} RateRequest
 */
/**
 * The search's module and the targets' digests: GUIDs' (16 bytes each), then DayZ ids'
 * (32 bytes each), numbered after the GUIDs; answered by SearchReadyMessage.
 * @typedef {{type: 'targets', module: WebAssembly.Module, digests: ArrayBuffer,
 *            dayz: ArrayBuffer}} TargetsRequest
 */
/**
 * Scan accounts first .. first + count - 1 (within one share); answered by ScannedMessage.
 * @typedef {{type: 'scan', first: number, count: number}} ScanRequest
 */
/** @typedef {RateRequest | TargetsRequest | ScanRequest} ToSearch */

// ---- A search worker to the page (page/search.js).

/**
 * @typedef {{type: 'rate', rate: number}} RateMessage
 */
/**
 * The targets are ready to scan.
 * @typedef {{type: 'ready'}} SearchReadyMessage
 */
/**
 * A share scanned; found: target and account pairs, each target once in a search.
 * @typedef {{type: 'scanned', first: number, count: number,
 *            found: number[]}} ScannedMessage
 */
/**
 * @typedef {RateMessage | SearchReadyMessage | ScannedMessage | FailedMessage} FromSearch
 */
