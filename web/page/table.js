// The table: a row a line of the first kViewRows, made as they come into view; a grid
// the arrow keys move in, a click or Enter copies a cell.

function showHead(text) {
  const names = text.split('\t');
  if (names.join('\t') === state.captions.join('\t')) return;
  state.captions = names;
  const cells = ['Line', 'Input'].concat(names).map((name) => {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = name;
    return th;
  });
  head.replaceChildren(...cells);
}

function cell(tag, text, className) {
  const element = document.createElement(tag);
  element.textContent = text;
  if (className) element.className = className;
  element.tabIndex = -1;
  return element;
}

// The converter's reasons are the command line's; where one names --find-guids, the
// page names its own search instead.
function pageReason(reason) {
  return reason.replace(/(vessmark-id )?--find-guids/, 'the Find button above');
}

// One row of the table from the view's record of a line: the input as a terminal would
// show it, a mark ('+' converted, '!' rejected, '-' blank or a comment), then every
// form or the reason.
function row(record, index) {
  const fields = record.split('\t');
  const tr = document.createElement('tr');
  const number = cell('th', count.format(index + 1));
  number.scope = 'row';
  tr.append(number, cell('td', fields[0], 'input'));
  const mark = fields[1][0];
  if (mark === '+') {
    for (const value of fields.slice(2)) tr.append(cell('td', value, value ? 'value' : ''));
  } else if (mark === '!') {
    tr.className = 'rejected';
    // Wrapped beside the input, not stretched across every column.
    const reason = cell('td', '', 'reason');
    const text = document.createElement('span');
    text.textContent = 'Rejected: ' + pageReason(fields[2]);
    reason.append(text);
    reason.colSpan = state.captions.length;
    tr.append(reason);
  } else {
    tr.className = 'blank';
    const empty = cell('td', '', '');
    empty.colSpan = state.captions.length;
    tr.append(empty);
  }
  // A GUID's line: marked, answered or not.
  if (fields[1][1] === 'g') tr.classList.add('guid');
  return tr;
}

// The rows are made as they come into view, a few hundred at a time: a thousand at once
// would hold the page for a third of a second.
function showRows(view) {
  state.records = view.split('\n');
  state.records.pop();
  fixColumns(state.records);
  rows.replaceChildren();
  showMoreRows(false);
  const first = rows.querySelector('td.value') || rows.querySelector('td, th');
  if (first) first.tabIndex = 0;
}

function showMoreRows(all) {
  const records = state.records;
  const shown = rows.rows.length;
  const end = all ? records.length : Math.min(records.length, shown + kRowsAtOnce);
  const fragment = document.createDocumentFragment();
  for (let index = shown; index < end; ++index) fragment.append(row(records[index], index));
  rows.append(fragment);
}

// A thousand rows laid out by their contents cost the browser a third of a second; the
// values are monospace, so each column's width is known from its longest value and
// the table is laid out fixed.
function fixColumns(records) {
  const longest = state.captions.map((caption) => caption.length + 1);
  for (const record of records) {
    const fields = record.split('\t');
    if (fields[1][0] !== '+') continue;
    for (let i = 2; i < fields.length; ++i) longest[i - 2] = Math.max(longest[i - 2], fields[i].length);
  }
  const digits = Math.max('Line'.length, String(records.length).length);
  const widths = ['calc(' + digits + 'ch + 1rem)', '18rem']
      .concat(longest.map((length) => 'calc(' + length + 'ch + 1rem)'));
  const cols = widths.map((width) => {
    const col = document.createElement('col');
    col.style.width = width;
    return col;
  });
  columns.replaceChildren(...cols);
}

async function copy(text, what) {
  copyStatus.textContent = '';
  try {
    await navigator.clipboard.writeText(text);
    copyStatus.textContent = 'Copied ' + what + '.';
  } catch (error) {
    copyStatus.textContent = 'Not copied: ' + (error.message || error);
  }
}

function copyCell(td) {
  if (!td.classList.contains('value')) return;
  const column = td.cellIndex - 2;
  const line = td.parentElement.firstChild.textContent;
  copy(td.textContent, 'line ' + line + "'s " + state.captions[column].replace(/:$/, ''));
}

// Moves the one focusable cell of the grid with the arrow keys, Home and End.
function moveFocus(from, key, ctrl) {
  const tr = from.parentElement;
  if (key === 'End' && ctrl) showMoreRows(true);
  if (key === 'ArrowDown' && !tr.nextElementSibling) showMoreRows(false);
  const rowList = rows.rows;
  let target = null;
  if (key === 'ArrowRight') target = from.nextElementSibling;
  else if (key === 'ArrowLeft') target = from.previousElementSibling;
  else if (key === 'Home') target = ctrl ? rowList[0].cells[0] : tr.cells[0];
  else if (key === 'End') {
    const last = ctrl ? rowList[rowList.length - 1] : tr;
    target = last.cells[last.cells.length - 1];
  } else if (key === 'ArrowDown' || key === 'ArrowUp') {
    const next = key === 'ArrowDown' ? tr.nextElementSibling : tr.previousElementSibling;
    if (next) target = next.cells[Math.min(from.cellIndex, next.cells.length - 1)];
  }
  if (!target) return false;
  from.tabIndex = -1;
  target.tabIndex = 0;
  target.focus();
  return true;
}
