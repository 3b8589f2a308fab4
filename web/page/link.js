// Links to one id: vessmark-id.html#76561197972494985 (any form, percent-encoded or not,
// #STEAM_0:1:6114628, #%5BU%3A1%3A12229257%5D) converts that id as the page opens. While
// the box holds one id, the address's # follows it, replaced in place
// (history.replaceState: no history entry a keystroke), so that the link can be
// bookmarked or shared; a list or a file never goes into the address. A browser sends no
// fragment with any request, and the page makes none.

// Longer than any id in any form (a profile address is some 80 characters): a longer
// fragment is not read.
const kMaxLink = 512;

// The id an address's fragment names ('' none), or why it names none. Outside text:
// bounded before it is decoded, bad percent-encoding and line breaks refused, never cut
// short (a shortened id could name another account).
function linkedId(hash) {
  const fragment = hash.replace(/^#/, '');
  if (fragment.length > kMaxLink) {
    return {why: 'it is longer than ' + count.format(kMaxLink) + ' characters'};
  }
  let id;
  try {
    id = decodeURIComponent(fragment);
  } catch {
    return {why: 'its percent-encoding is broken'};
  }
  if (/[\r\n]/.test(id)) return {why: 'it holds more than one line'};
  return {id: id.trim()};
}

// The fragment of an id: percent-encoded, with ':', '/' and '@' left as they are, which a
// fragment may hold and a reader reads better.
function linkOf(id) {
  return encodeURIComponent(id).replace(/%(3A|2F|40)/g, (escape) => decodeURIComponent(escape));
}

// Converts the id the address names, unless the box holds it already; says why where it
// names none. Whether it converts.
function openLink() {
  const link = linkedId(location.hash);
  if (link.why !== undefined) {
    summary.textContent = 'The address names no id after its #: ' + link.why + '.';
    return false;
  }
  if (link.id === '' || link.id === box.value.trim()) return false;
  box.value = link.id;
  useBox();
  convert();
  return true;
}

// The address follows a conversion of the box: its one id, or nothing. One id: one line
// with text, which the converter read as an id or a GUID.
/** @param {ConvertedMessage} message */
function followLink(message) {
  const text = state.typed === null ? '' : state.typed.trim();
  const one = text !== '' && !/[\r\n]/.test(text) && message.converted + message.rejected === 1 &&
      (message.converted === 1 || message.guidLines === 1) && linkOf(text).length <= kMaxLink;
  const current = linkedId(location.hash);
  if (one ? current.id === text : location.hash === '') return;
  history.replaceState(history.state, '',
                       location.href.replace(/#.*$/s, '') + (one ? '#' + linkOf(text) : ''));
}
